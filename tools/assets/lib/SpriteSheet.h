#pragma once

#include "tools/assets/lib/Image.h"
#include "tools/assets/lib/PixelArt.h"

#include <string>
#include <vector>

namespace assets {

struct SheetFrame {
    std::string name;
    Image image;
    std::string file; // source, for messages
    int line = 0;
};

// Every frame packed untrimmed and unrotated into one page, 1 px of transparent padding between frames.
class SpriteSheet {
  public:
    // Collects the "frame" blocks of the documents; duplicate names and names without ".png" are errors.
    bool AddFrames(const PixelDoc& doc, std::string* error);
    bool Pack(int pageWidth, std::string* error);

    const Image& Page() const { return _page; }
    const std::vector<SheetFrame>& Frames() const { return _frames; }
    // The property list for the page file name given (e.g. "1_0.png").
    std::string Plist(const std::string& textureFileName) const;

  private:
    std::vector<SheetFrame> _frames;
    std::vector<int> _x, _y;
    Image _page;
};

} // namespace assets
