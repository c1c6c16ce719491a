#pragma once

#include "kvlib/core/kvContent.h"

#include <functional>
#include <memory>

// An image loaded asynchronously into the texture cache.
class kvContentTexture2D : public kvContent {
public:
    kvContentTexture2D(std::string fileName, bool keep, float duration);
    // The file name is asked of `fileName` at each load (for names that depend on settings).
    kvContentTexture2D(std::string name, std::function<std::string()> fileName, bool keep, float duration);
    ~kvContentTexture2D() override;

    void Load() override;
    void LoadUpdate(float dt) override;

private:
    std::function<std::string()> _fileName;
    // Completions check it, so an item gone before its texture arrives is never touched.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
