#pragma once

#include "kvlib/core/kvManager.h"

#include <string>

namespace engine {
class Node;
}

// Shares a text, and optionally a picture of a node, through the platform's share sheet.
class kvShare : public kvManager {
  public:
    // In the platform's cache directory. The engine writes PNG pictures.
    static constexpr const char* IMAGE_FILE = "image.png";

    static kvShare* Get() { return _instance; }

    kvShare();
    ~kvShare() override;
    kvShare(const kvShare&) = delete;
    kvShare& operator=(const kvShare&) = delete;

    // The node (none for text only) is drawn at the size of the screen.
    void Share(const std::string& text, engine::Node* node = nullptr);

  private:
    static bool _RenderToFile(engine::Node* node, const std::string& path);

    static inline kvShare* _instance = nullptr;
};
