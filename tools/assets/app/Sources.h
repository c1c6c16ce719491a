#pragma once

#include "tools/assets/lib/BitmapFont.h"
#include "tools/assets/lib/PixelArt.h"
#include "tools/assets/lib/SpriteSheet.h"

#include <string>
#include <vector>

namespace assets {

// Loading steps shared by the commands; each prints nothing and reports through error.
bool LoadDocs(const std::string& palettePath, const std::vector<std::string>& files,
              std::vector<PixelDoc>* docs, std::string* error);
bool LoadSheet(const std::string& palettePath, const std::vector<std::string>& files, SpriteSheet* sheet,
               std::string* error);
bool LoadFont(const std::string& palettePath, const std::string& file, BitmapFont* font, std::string* error);
bool MakeParentDirs(const std::string& path, std::string* error);

const int SHEET_WIDTH = 256;
const int FONT_PAGE_WIDTH = 128;

} // namespace assets
