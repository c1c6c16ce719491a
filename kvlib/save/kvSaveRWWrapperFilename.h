#pragma once

#include "kvlib/data/kvFileFormat.h"
#include "kvlib/save/kvSaveRWWrapper.h"

#include <cstdint>
#include <string>

// Three rotating save files in the writable directory: the current one, the new one (written
// first, then renamed over the current one) and the previous one (the current one before the
// last save). Loading tries current, then new, then previous.
class kvSaveRWWrapperFilename : public kvSaveRWWrapper {
  public:
    enum EFileName : int32_t { FILE_CURRENT = 0, FILE_NEW = 1, FILE_PREVIOUS = 2, FILE_EXHAUSTED = 3 };

    // name: the files' base name; null means the game's short name, or "save" without one.
    kvSaveRWWrapperFilename(const char* name, kvFileFormat format);

    void Init() override;
    bool Save(const std::vector<uint8_t>& bytes) override;
    bool Load(std::vector<uint8_t>& bytes) override;
    bool CanTryAgain() override;

    virtual std::string _ComputeFileName(EFileName file);
    static const char* _Enum2String(EFileName file);
    void _NextCurrent();

    // Development aid: deletes every one of the three files that exists.
    void TEST_DeleteAll();

    const std::string& GetName() const { return _name; }
    EFileName GetCurrent() const { return _current; }

  private:
    std::string _name;
    bool _canTryAgain = false;
    bool _canLoad = true;
    EFileName _current = FILE_CURRENT;
    kvFileFormat _format;
};
