/*
 * Supplies the demo's pictures and font, either from the game's data or drawn texel by texel in
 * code. The game's sheet and font are tried first, and both are generated when either cannot be
 * used. Either way the frames go into the shared sprite-frame cache and the font's path into
 * _font. A generated sheet reaches the cache straight from memory as a texture with its property
 * list, while a generated font is written to a temporary directory, since the atlas is loaded by
 * file name. That directory lasts until the DemoAssets object is destroyed.
 */
#include "main/demo/DemoAssets.h"

#include "main/demo/DemoLayout.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace demo {

namespace {

using engine::Color4B;

// Texel writes in picture order: y counted from the top row.
void put(engine::Surface& s, int x, int yFromTop, Color4B c) {
    // The row is indexed directly, so callers must keep x and y inside the surface. The texel is
    // replaced, not blended, which is how a colour with alpha 0 cuts a hole.
    s.row(yFromTop)[x] = engine::packPixel(c);
}

// Covers x to x + w - 1 and y to y + h - 1; a width or height of zero or less draws nothing.
void fillBox(engine::Surface& s, int x, int y, int w, int h, Color4B c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            put(s, i, j, c);
}

// A box with a one-texel border and its corner texels cut away.
void roundedBox(engine::Surface& s, int x, int y, int w, int h, Color4B border, Color4B inside) {
    // The border colour first fills the whole box; the inside then overwrites all but a one-texel
    // rim, so the order matters.
    fillBox(s, x, y, w, h, border);
    fillBox(s, x + 1, y + 1, w - 2, h - 2, inside);
    for (int cx : {x, x + w - 1})
        for (int cy : {y, y + h - 1})
            put(s, cx, cy, {0, 0, 0, 0});
}

void drawTitle(engine::Surface& s, int x, int y, int w, int h) {
    // The inside starts transparent because the loop below paints each texel within the border.
    roundedBox(s, x, y, w, h, {240, 200, 80, 255}, {0, 0, 0, 0});
    for (int j = 1; j < h - 1; ++j)
        for (int i = 1; i < w - 1; ++i) {
            // Texels with equal i + j lie on one diagonal, and dividing by 4 makes bands four
            // steps wide: sums 4 to 7 are band 1 (no stripe), 8 to 11 band 2 (stripe).
            bool stripe = ((i + j) / 4) % 2 == 0;
            // Brightens towards the bottom: with h = 30, j runs from 1 to 28 and the shade from 95
            // to 230. From j = 34 it would pass 255 and wrap in the cast.
            uint8_t shade = static_cast<uint8_t>(90 + j * 5);
            put(s, x + i, y + j, stripe ? Color4B{shade, 60, 140, 255} : Color4B{40, shade, 160, 255});
        }
}

void drawButton(engine::Surface& s, int x, int y, int w, int h, bool down) {
    roundedBox(s, x, y, w, h, {230, 255, 230, 255},
               down ? Color4B{40, 120, 60, 255} : Color4B{60, 170, 90, 255});
    // A "play" triangle, one texel lower when pressed.
    int cx = x + w / 2 - 3, cy = y + h / 2 + (down ? 1 : 0);
    // Column i is a vertical run centred on cy: 7 texels at i = 0, then 5, 5, 3, 3, 1, 1. Integer
    // division rounds towards zero on both sides, which keeps the runs symmetric.
    for (int i = 0; i < 7; ++i)
        for (int j = -(6 - i) / 2; j <= (6 - i) / 2; ++j)
            put(s, cx + i, cy + j, {255, 255, 255, 255});
}

void drawMover(engine::Surface& s, int x, int y, int size) {
    float r = size / 2.0f;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            // Distances are taken from texel centres, hence the 0.5. For size 14, r is 7 and dx
            // runs from -6.5 to 6.5, so the disc is symmetric; texels farther out than r - 0.5
            // keep what the surface held.
            float dx = i + 0.5f - r, dy = j + 0.5f - r;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > r - 0.5f) continue;
            // y grows downwards, so a strongly negative dx + dy is the upper left, where the
            // highlight goes.
            bool light = dx + dy < -r * 0.6f;
            put(s, x + i, y + j, light ? Color4B{255, 200, 200, 255} : Color4B{220, 70, 80, 255});
        }
}

// One character with its five rows from top to bottom, three texels each; '#' marks a set texel.
struct Glyph {
    char c;
    const char* rows[5];
};

// The index in this table decides the cell on the font page. generateFont computes both the
// drawing position and the "char" line from it, so entries can be added or reordered here alone.
const Glyph GLYPHS[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {':', {"...", ".#.", "...", ".#.", "..."}},
};

// Writes "{{x,y},{w,h}}" in whole texels, cutting off fractions: the title's rectangle becomes
// "{{1,1},{78,30}}".
std::string rectText(const engine::Rect& r) {
    auto i = [](float v) { return std::to_string(static_cast<int>(v)); };
    return "{{" + i(r.origin.x) + "," + i(r.origin.y) + "},{" + i(r.size.width) + "," + i(r.size.height) +
           "}}";
}

// Describes each frame as untrimmed and unrotated: zero offset, and a source size equal to the
// frame's own. Names go into the XML as they are, so they must not hold characters such as "&" or
// "<".
std::string sheetPlist(const std::vector<GeneratedSheet::Frame>& frames, int width, int height) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
    for (const GeneratedSheet::Frame& f : frames) {
        std::string w = std::to_string(static_cast<int>(f.rect.size.width));
        std::string h = std::to_string(static_cast<int>(f.rect.size.height));
        out += "<key>" + f.name + "</key><dict><key>frame</key><string>" + rectText(f.rect) +
               "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceColorRect</key><string>{{0,0},{" +
               w + "," + h + "}}</string><key>sourceSize</key><string>{" + w + "," + h +
               "}</string></dict>\n";
    }
    out += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>demo_sheet.png</string><key>size</key><string>{" +
           std::to_string(width) + "," + std::to_string(height) + "}</string></dict></dict></plist>\n";
    return out;
}

} // namespace

GeneratedSheet generateSheet() {
    namespace L = layout;
    GeneratedSheet sheet;
    sheet.texels.resize(192, 48);
    engine::Surface& s = sheet.texels;
    // These rectangles are repeated in the drawing calls below, and both must change together.
    // Neighbouring frames keep a texel between them: the title ends before x = 79 and the button
    // starts at 80. The frames reach x = 188 and y = 39, within the 192 x 48 surface.
    sheet.frames = {
        {L::TITLE_FRAME, {1, 1, 78, 30}},         {L::BUTTON_FRAME, {80, 1, 37, 29}},
        {L::BUTTON_DOWN_FRAME, {118, 1, 37, 29}}, {L::PANEL_FRAME, {156, 1, 17, 17}},
        {L::MOVER_FRAME, {174, 1, 14, 14}},       {L::BAR_BACK_FRAME, {1, 32, 50, 7}},
        {L::BAR_FRAME, {52, 32, 40, 5}},
    };
    drawTitle(s, 1, 1, 78, 30);
    drawButton(s, 80, 1, 37, 29, false);
    drawButton(s, 118, 1, 37, 29, true);
    roundedBox(s, 156, 1, 17, 17, {200, 210, 230, 255}, {60, 70, 120, 255});
    fillBox(s, 157, 2, 15, 2, {110, 120, 170, 255}); // a lit top edge, so the slices differ
    drawMover(s, 174, 1, 14);
    roundedBox(s, 1, 32, 50, 7, {90, 100, 140, 255}, {20, 24, 40, 255});
    // The fill is 40 x 5 for a 50 x 7 plate: at the layout's offset of (9, 1) it ends one texel
    // short of the plate's right and top edges.
    fillBox(s, 52, 32, 40, 5, {250, 210, 60, 255});
    fillBox(s, 52, 32, 40, 1, {255, 240, 150, 255});
    sheet.plist = sheetPlist(sheet.frames, s.getWidth(), s.getHeight());
    return sheet;
}

GeneratedFont generateFont(const std::string& pageFileName) {
    // A cell is one texel wider and taller than a 3 x 5 glyph, so neighbours on the page never
    // touch.
    constexpr int PER_ROW = 16, CELL_W = 4, CELL_H = 6;
    const int count = static_cast<int>(sizeof GLYPHS / sizeof GLYPHS[0]);
    GeneratedFont font;
    // The row count is rounded up: 37 glyphs at 16 per row need 3 rows, giving a 64 x 18 page.
    font.page.resize(PER_ROW * CELL_W, ((count + PER_ROW - 1) / PER_ROW) * CELL_H);
    std::string chars;
    for (int g = 0; g < count; ++g) {
        // Glyph 17, for example, lands in column 1 of row 1, at x = 4, y = 6.
        int x = (g % PER_ROW) * CELL_W, y = (g / PER_ROW) * CELL_H;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 3; ++i)
                if (GLYPHS[g].rows[j][i] == '#') put(font.page, x + i, y + j, {255, 255, 255, 255});
        chars += "char id=" + std::to_string(static_cast<int>(GLYPHS[g].c)) + " x=" + std::to_string(x) +
                 " y=" + std::to_string(y) +
                 " width=3 height=5 xoffset=0 yoffset=1 xadvance=4 page=0 chnl=15\n";
    }
    // A space has no texels, only an advance. It is not in GLYPHS, hence the count + 1 below.
    chars += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n";
    font.fnt =
        "info face=\"DemoPixel\" size=5 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
        "padding=0,0,0,0 spacing=1,1\n"
        "common lineHeight=7 base=6 scaleW=" +
        std::to_string(font.page.getWidth()) + " scaleH=" + std::to_string(font.page.getHeight()) +
        " pages=1 packed=0\n"
        "page id=0 file=\"" +
        pageFileName + "\"\nchars count=" + std::to_string(count + 1) + "\n" + chars;
    return font;
}

DemoAssets::~DemoAssets() {
    if (_tempDir.empty()) return;
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor; the result
    // is ignored.
    std::filesystem::remove_all(_tempDir, ec);
}

bool DemoAssets::load() {
    if (_loadGameData()) {
        engine::log("demo: using the game's sheet and font");
        _gameData = true;
        return true;
    }
    engine::log("demo: no game data under %s, using generated pictures",
                engine::FileUtils::getInstance()->getResourceRoot().c_str());
    return _loadGenerated();
}

bool DemoAssets::_loadGameData() {
    namespace L = layout;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Looking is not failing: keep the missing-file notices for real misses.
    bool notify = files->isNotifyMissingFile();
    files->setNotifyMissingFile(false);
    bool present = files->isFileExist(L::SHEET) && files->isFileExist(L::FONT);
    // Restored before the early return, so the caller's setting is back whether or not the files
    // exist.
    files->setNotifyMissingFile(notify);
    if (!present) return false;
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    if (!frames.addSpriteFramesWithFile(L::SHEET)) return false;
    // A sheet can load and still lack a frame the demo needs; then load falls back to the
    // generated set.
    for (const char* name : {L::TITLE_FRAME, L::PANEL_FRAME, L::BUTTON_FRAME, L::BUTTON_DOWN_FRAME,
                             L::BAR_BACK_FRAME, L::BAR_FRAME, L::MOVER_FRAME})
        if (!frames.hasSpriteFrame(name)) return false;
    if (!engine::FontAtlasCache::getInstance().getFontAtlasFNT(L::FONT)) return false;
    _font = L::FONT;
    return true;
}

bool DemoAssets::_loadGenerated() {
    GeneratedSheet sheet = generateSheet();
    engine::Texture2D* texture = engine::Texture2D::create(sheet.texels);
    if (!texture || !engine::SpriteFrameCache::getInstance().addSpriteFramesWithData(sheet.plist, texture,
                                                                                     "demo_sheet.plist")) {
        engine::log("demo: the generated sheet did not load");
        return false;
    }

    // mkdtemp needs the six X at the end and replaces them in place, so pattern then holds the
    // real directory name.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarn-demo-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        engine::log("demo: no temporary directory for the font");
        return false;
    }
    // Stored as soon as the directory exists, so the destructor removes it even when a later step
    // fails.
    _tempDir = pattern;
    GeneratedFont font = generateFont("demo_font_0.png");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // atlas reads the file.
    std::ofstream(_tempDir + "/demo_font.fnt", std::ios::binary) << font.fnt;
    // The name must match the one given to generateFont, which the ".fnt" text refers to.
    if (!engine::Image::savePng(font.page, _tempDir + "/demo_font_0.png")) return false;
    _font = _tempDir + "/demo_font.fnt";
    if (!engine::FontAtlasCache::getInstance().getFontAtlasFNT(_font)) {
        engine::log("demo: the generated font did not load");
        return false;
    }
    return true;
}

} // namespace demo
