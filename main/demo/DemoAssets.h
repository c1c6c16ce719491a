#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/Surface.h"

#include <string>
#include <vector>

namespace demo {

// A sprite sheet made in code, with the frames the demo uses (same names and sizes as the game's).
struct GeneratedSheet {
    struct Frame {
        std::string name;
        engine::Rect rect; // texels, origin top-left, y down
    };
    engine::Surface texels;
    std::vector<Frame> frames;
    std::string plist; // the sheet's property list
};
GeneratedSheet generateSheet();

// A 3 x 5 pixel font of capitals, digits, ":" and space, as ".fnt" text plus its page.
struct GeneratedFont {
    std::string fnt;
    engine::Surface page;
};
GeneratedFont generateFont(const std::string& pageFileName);

// The pictures and font of the demo: the game's sheet and font when the data has them, otherwise
// the generated ones (the font goes through a temporary directory, removed afterwards).
class DemoAssets {
  public:
    DemoAssets() = default;
    ~DemoAssets();
    DemoAssets(const DemoAssets&) = delete;
    DemoAssets& operator=(const DemoAssets&) = delete;

    // Fills the sprite-frame cache and finds the font. False when neither source works.
    bool load();
    bool usesGameData() const { return _gameData; }
    // The ".fnt" file labels use.
    const std::string& fontFile() const { return _font; }

  private:
    bool _loadGameData();
    bool _loadGenerated();

    std::string _tempDir;
    std::string _font;
    bool _gameData = false;
};

} // namespace demo
