// Review pictures: every frame enlarged with its name, and the font with sample texts.
#include "tools/assets/app/Commands.h"
#include "tools/assets/app/Options.h"
#include "tools/assets/app/Sources.h"
#include "tools/assets/lib/CsvTable.h"
#include "tools/assets/lib/LocTable.h"
#include "tools/assets/lib/PngFile.h"
#include "tools/assets/lib/TextPainter.h"
#include "tools/assets/lib/Utf8.h"

#include <algorithm>
#include <map>

namespace assets {

namespace {

const Rgba BACKGROUND{32, 41, 83, 255};
const Rgba FRAME_BOX{70, 84, 140, 255};
const Rgba GREY{194, 195, 199, 255};
const int MARGIN = 8;

// Draws text at an integer magnification.
void DrawBig(Image* target, const TextPainter& painter, int x, int y, const std::string& text, Rgba colour,
             int scale) {
    // At least one column, so that empty text still gives a valid image.
    const int w = std::max(1, painter.Measure(text));
    Image small(w, 12 * std::max(1, painter.Lines(text)));
    // The text is painted at normal size and then enlarged as a picture, which keeps the pixels
    // square and whole.
    painter.Draw(&small, 0, 0, text, colour);
    target->Draw(small.Scaled(scale), x, y);
}

} // namespace

int RunContactSheet(int argc, char** argv) {
    Options o;
    std::string error;
    if (!o.Parse(argc, argv, &error) || !o.Has("out") || !o.Has("font") || o.args.empty())
        return Fail(error.empty() ? "contact-sheet needs --out, --font and sources" : error);
    SpriteSheet sheet;
    BitmapFont font;
    if (!LoadSheet(o.Get("palette"), o.args, &sheet, &error) ||
        !LoadFont(o.Get("palette"), o.Get("font"), &font, &error))
        return Fail(error);
    TextPainter painter(font);
    // Pointers into the sheet allow sorting by name without copying images. The sheet must stay
    // unchanged while they and the cells are in use.
    std::vector<const SheetFrame*> frames;
    for (const SheetFrame& f : sheet.Frames())
        frames.push_back(&f);
    std::sort(frames.begin(), frames.end(), [](auto* a, auto* b) { return a->name < b->name; });

    const int WIDTH = 1280;
    struct Cell {
        const SheetFrame* frame;
        int x, y, scale;
    };
    std::vector<Cell> cells;
    // The extra 30 pixels leave room for the title line at the top.
    int x = MARGIN, y = MARGIN + 30, rowHeight = 0;
    for (const SheetFrame* f : frames) {
        // A frame 60 wide becomes 240 pixels, while one of 61 becomes 122, which keeps wide frames
        // from filling the row.
        const int scale = f->image.Width() > 60 ? 2 : 4;
        // The cell is as wide as the larger of the picture and its caption at double size. The 2
        // is the box border, one pixel on each side, and the 24 below is for the caption.
        const int w = std::max(f->image.Width() * scale, painter.Measure(f->name) * 2) + 2;
        const int h = f->image.Height() * scale + 2 + 24;
        // Starts a new row below the tallest cell of the current one. At x = 1000 a cell 280 wide
        // would end at 1288 with its margin, so it wraps.
        if (x + w + MARGIN > WIDTH) {
            x = MARGIN;
            y += rowHeight + MARGIN;
            rowHeight = 0;
        }
        cells.push_back({f, x, y, scale});
        x += w + MARGIN * 2;
        rowHeight = std::max(rowHeight, h);
    }
    // Positions are worked out before anything is drawn, because the page height is known only
    // after the last row is placed.
    Image out(WIDTH, y + rowHeight + MARGIN, BACKGROUND);
    DrawBig(&out, painter, MARGIN, MARGIN,
            std::to_string(frames.size()) + " frames, enlarged (x2 wide ones, x4 others)", GREY, 2);
    for (const Cell& c : cells) {
        const Image& img = c.frame->image;
        const int w = img.Width() * c.scale, h = img.Height() * c.scale;
        // The box lies just outside the enlarged picture, which is why the picture is drawn one
        // pixel in from the cell corner.
        out.FillRect(c.x, c.y, w + 2, 1, FRAME_BOX);
        out.FillRect(c.x, c.y + h + 1, w + 2, 1, FRAME_BOX);
        out.FillRect(c.x, c.y, 1, h + 2, FRAME_BOX);
        out.FillRect(c.x + w + 1, c.y, 1, h + 2, FRAME_BOX);
        out.Draw(img.Scaled(c.scale), c.x + 1, c.y + 1);
        // The box ends at row h + 1, so this leaves three empty rows above the caption.
        DrawBig(&out, painter, c.x, c.y + h + 5, c.frame->name, GREY, 2);
    }
    if (!MakeParentDirs(o.Get("out"), &error) || !WritePng(o.Get("out"), out, &error)) return Fail(error);
    return 0;
}

int RunFontSheet(int argc, char** argv) {
    Options o;
    std::string error, csv;
    if (!o.Parse(argc, argv, &error) || !o.Has("out") || !o.Has("font"))
        return Fail(error.empty() ? "font-sheet needs --out and --font" : error);
    BitmapFont font;
    if (!LoadFont(o.Get("palette"), o.Get("font"), &font, &error)) return Fail(error);
    TextPainter painter(font);
    std::vector<std::string> lines;
    std::string row;
    int count = 0;
    // Prints the font's glyphs in rows of 32. The space is skipped before counting, so it leaves
    // no hole in a row.
    for (const auto& [cp, g] : font.Glyphs()) {
        if (cp == ' ') continue;
        row += EncodeUtf8(cp);
        if (++count % 32 == 0) {
            lines.push_back(row);
            row.clear();
        }
    }
    // The last row is usually shorter than 32 and would be lost without this. The empty line after
    // it separates the glyphs from the sample texts.
    if (!row.empty()) lines.push_back(row);
    lines.push_back("");
    // Sample texts are optional: without a readable table the sheet still shows the page and the
    // glyph rows.
    if (o.Has("loc") && ReadTextFile(o.Get("loc"), &csv, &error)) {
        std::vector<std::string> problems;
        LocTable table;
        table.Load(csv, o.Get("loc"), &problems);
        for (const char* id : {"help_text", "game_restart", "tuto_inv", "tuto_select_ins", "completetounlock",
                               "VERYHARD", "EXTREME", "cstoclouderror", "month8"})
            if (const LocEntry* e = table.Find(id)) {
                // Column 2 is followed by column 3, so the two languages of a text stand one below
                // the other. Both are wrapped at 124 pixels before enlarging.
                lines.push_back(painter.Wrap(e->Text(2), 124));
                lines.push_back(painter.Wrap(e->Text(3), 124));
            }
    }
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    const int SCALE = 3;
    const Image& page = font.Page();
    // Measured before the image is made, since the text decides its height. The 4 covers the
    // 2-pixel inset above and below.
    const int textH = painter.Lines(text) * font.LineHeight() + 4;
    // The width follows the wider of the two parts: a page 128 wide gives 512, so the sample's 540
    // wins and the picture is 556 with margins. The three margins in the height lie above, between
    // and below the parts.
    Image out(std::max(page.Width() * 4, 180 * SCALE) + 2 * MARGIN,
              MARGIN * 3 + page.Height() * 4 + textH * SCALE, BACKGROUND);
    // The page itself, enlarged, on a slightly lighter ground so the glyph boxes show.
    out.FillRect(MARGIN, MARGIN, page.Width() * 4, page.Height() * 4, FRAME_BOX);
    out.Draw(page.Scaled(4), MARGIN, MARGIN);
    Image sample(180, textH);
    painter.Draw(&sample, 2, 2, text, GREY);
    out.Draw(sample.Scaled(SCALE), MARGIN, MARGIN * 2 + page.Height() * 4);
    if (!MakeParentDirs(o.Get("out"), &error) || !WritePng(o.Get("out"), out, &error)) return Fail(error);
    return 0;
}

} // namespace assets
