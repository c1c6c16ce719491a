/*
 * Collects named pixel frames, packs them into one page image and describes that page as a
 * property list. The parts are tied together by index: _x[i] and _y[i] belong to _frames[i]. The
 * calls therefore go in order: AddFrames for each document, then Pack, then Plist, with Pack run
 * again if frames were added after it.
 */
#include "tools/assets/lib/SpriteSheet.h"

#include "tools/assets/lib/SheetPacker.h"

#include <map>

namespace assets {

bool SpriteSheet::AddFrames(const PixelDoc& doc, std::string* error) {
    for (const PixelBlock& b : doc.blocks) {
        if (b.kind != "frame") continue;
        const std::string where = b.file + ":" + std::to_string(b.line) + ": ";
        // Five characters are the least: one for the name itself and four for the ending.
        if (b.name.size() < 5 || b.name.compare(b.name.size() - 4, 4, ".png") != 0) {
            *error = where + "frame name '" + b.name + "' must end in .png";
            return false;
        }
        if (b.image.Empty()) {
            *error = where + "frame '" + b.name + "' has no pixel rows";
            return false;
        }
        // The list holds frames from earlier calls too, so names are unique over the whole sheet
        // and Plist can use them as keys.
        for (const SheetFrame& f : _frames)
            if (f.name == b.name) {
                *error = where + "frame '" + b.name + "' is already defined at " + f.file + ":" +
                         std::to_string(f.line);
                return false;
            }
        // Frames stored before an error stay in the list.
        _frames.push_back({b.name, b.image, b.file, b.line});
    }
    return true;
}

bool SpriteSheet::Pack(int pageWidth, std::string* error) {
    if (_frames.empty()) {
        *error = "no frames to pack";
        return false;
    }
    std::vector<PackedRect> sizes;
    for (const SheetFrame& f : _frames)
        sizes.push_back({0, 0, f.image.Width(), f.image.Height()});
    // Rectangles come back in the order of sizes, so index i below means the same frame in both
    // lists. The page may be wider than pageWidth if a frame needs it.
    PackResult packed = PackRects(sizes, pageWidth, 1);
    _page = Image(packed.width, packed.height);
    _x.clear();
    _y.clear();
    for (size_t i = 0; i < _frames.size(); ++i) {
        _page.Copy(_frames[i].image, packed.rects[i].x, packed.rects[i].y);
        _x.push_back(packed.rects[i].x);
        _y.push_back(packed.rects[i].y);
    }
    return true;
}

std::string SpriteSheet::Plist(const std::string& textureFileName) const {
    // Sorted by name so that the file does not change when sources are reordered.
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < _frames.size(); ++i)
        byName[_frames[i].name] = i;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const auto& [name, i] : byName) {
        const int w = _frames[i].image.Width(), h = _frames[i].image.Height();
        const std::string size = "{" + std::to_string(w) + "," + std::to_string(h) + "}";
        out += "<key>" + name + "</key>\n<dict>\n";
        // A 16 x 12 frame at (1, 1) is written as {{1,1},{16,12}}.
        out += "<key>frame</key><string>{{" + std::to_string(_x[i]) + "," + std::to_string(_y[i]) + "}," +
               size + "}</string>\n";
        out += "<key>offset</key><string>{0,0}</string>\n";
        out += "<key>rotated</key><false/>\n";
        // Nothing is trimmed, so this rectangle is the whole frame and the offset above stays
        // zero.
        out += "<key>sourceColorRect</key><string>{{0,0}," + size + "}</string>\n";
        out += "<key>sourceSize</key><string>" + size + "</string>\n";
        out += "</dict>\n";
    }
    out += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n";
    out += "<key>textureFileName</key><string>" + textureFileName + "</string>\n";
    out += "<key>size</key><string>{" + std::to_string(_page.Width()) + "," + std::to_string(_page.Height()) +
           "}</string>\n";
    out += "</dict>\n</dict>\n</plist>\n";
    return out;
}

} // namespace assets
