#pragma once

#include "kvlib/save/kvSaveRWWrapper.h"

#include <vector>

// Fans one save out to several stores, in the order they were added, stopping at the first that
// fails. It cannot be read from.
class kvSaveRWMultiWrapper : public kvSaveRWWrapper {
  public:
    // The store is not owned and must outlive this one.
    void Add(kvSaveRWWrapper* store) { _stores.push_back(store); }

    bool Save(const std::vector<uint8_t>& bytes) override;
    bool Load(std::vector<uint8_t>& bytes) override;
    // Handed on to every store.
    void SetBlockCheck(BlockCheck check) override;

  private:
    std::vector<kvSaveRWWrapper*> _stores;
};
