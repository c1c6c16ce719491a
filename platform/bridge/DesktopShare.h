#pragma once

#include <string>

namespace platform {

// Sharing on the desktop: the text (and the picture, when there is one) goes into a "shared/"
// folder of the save directory, under a new number each time, and the log says where.
class DesktopShare {
  public:
    static constexpr const char* FOLDER = "shared/";

    struct Result {
        std::string textPath;  // empty when nothing could be written
        std::string imagePath; // empty without a picture
    };

    explicit DesktopShare(std::string saveDir);

    Result share(const std::string& text, const std::string& imagePath);
    std::string folder() const { return _saveDir + FOLDER; }

  private:
    std::string _saveDir;
};

} // namespace platform
