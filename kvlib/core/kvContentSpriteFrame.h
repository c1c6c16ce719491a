#pragma once

#include "kvlib/core/kvContent.h"

#include <memory>

// A sprite sheet: its image loads asynchronously, then its frames join the sprite-frame cache.
class kvContentSpriteFrame : public kvContent {
public:
    kvContentSpriteFrame(std::string plistFile, bool keep, float duration);
    ~kvContentSpriteFrame() override;

    void Load() override;

    // "<sheet>.plist" -> "<sheet>.png"
    static std::string ImageNameFor(const std::string& plistFile);

private:
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
