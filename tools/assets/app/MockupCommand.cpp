// Screen mock-ups composed from the data with the layout positions the game uses, for review before
// the game can show them itself. Canvas coordinates are bottom-left based, like the game's.
#include "tools/assets/app/Commands.h"
#include "tools/assets/app/Options.h"
#include "tools/assets/app/Sources.h"
#include "tools/assets/lib/LocTable.h"
#include "tools/assets/lib/PngFile.h"
#include "tools/assets/lib/TextPainter.h"

#include <cmath>
#include <map>

namespace assets {

namespace {

// Canvas size in game pixels. The pictures are enlarged three times when written, which makes them
// 384 by 576.
const int W = 128, H = 192;
const Rgba BLUE{32, 41, 83, 255};
const Rgba GREY{194, 195, 199, 255};
const Rgba WHITE{255, 255, 255, 255};
// LIGHT and DARK are indexed by a letter's position in "TCAG", so T is 0, C is 1, A is 2 and G is
// 3. Helix and the letter buttons depend on that order.
const Rgba LIGHT[4] = {{255, 22, 76, 255}, {252, 239, 44, 255}, {0, 230, 59, 255}, {58, 169, 255, 255}};
const Rgba DARK[4] = {{191, 24, 79, 255}, {254, 166, 2, 255}, {0, 135, 82, 255}, {33, 85, 181, 255}};

// One canvas with the drawing helpers for a single picture. Later calls paint over earlier ones,
// so call order is the stacking order. Callers give y upwards from the bottom, while the image
// counts rows from the top; the helpers convert with H - y - height. A 13-pixel button at y = 1
// starts at row 178.
class Screen {
  public:
    Screen(const std::map<std::string, Image>& art, const BitmapFont& font, const LocTable& loc, int lang)
        : _art(art), _painter(font), _font(font), _loc(loc), _lang(lang), _img(W, H, BLUE) {}

    const Image& Img() const { return _img; }
    // Fetches the text in this screen's language and turns the game's own tags into colour markup
    // for the painter. An unknown id gives a visible placeholder, so a gap shows in the picture.
    std::string T(const std::string& id) const {
        const LocEntry* e = _loc.Find(id);
        std::string s = e ? e->Text(static_cast<size_t>(_lang)) : "--UNKNOWN ID--";
        // Every occurrence is replaced by searching again from the start. This ends because no
        // replacement contains the tag it stands for; a new pair must keep to that.
        for (auto [tag, rep] :
             std::map<std::string, std::string>{{"<hint>", "<color=#ffae42>"},
                                                {"</hint>", "</color>"},
                                                {"<iconok>", "<color=#ffffff>\xE2\x83\x8B</color>"}})
            for (size_t p; (p = s.find(tag)) != std::string::npos;)
                s.replace(p, tag.size(), rep);
        return s;
    }
    int Width(const std::string& text) const { return _painter.Measure(text); }
    // Sprite with its bottom-left corner at canvas (x, y).
    void Sprite(const std::string& name, int x, int y, Rgba tint = WHITE, bool flip = false) {
        auto it = _art.find(name);
        // A sprite missing from the sources is left out of the picture. Bar, RectButton and Panel
        // use at() instead, which throws for a missing name.
        if (it == _art.end()) return;
        const Image& s = flip ? it->second.FlippedX() : it->second;
        // When flipped, x is the right edge rather than the left: a sprite 10 wide at x = 70
        // covers columns 60 to 69.
        _img.DrawTinted(s, flip ? x - s.Width() : x, H - y - s.Height(), tint);
    }
    // A left-to-right bar showing its first `width` columns.
    void Bar(const std::string& name, int x, int y, int width) {
        const Image& s = _art.at(name);
        _img.Draw(s.Crop(0, 0, width, s.Height()), x, H - y - s.Height());
    }
    // Label with its bottom-left at (x, y), one or more lines.
    void Label(const std::string& text, int x, int y, Rgba colour = GREY) {
        // The y given is the bottom of the last line, so the line count is needed to find the top.
        // Extra lines grow upwards.
        const int lines = _painter.Lines(text);
        _painter.Draw(&_img, x, H - y - lines * _font.LineHeight(), text, colour);
    }
    void Centred(const std::string& text, int cx, int y, Rgba colour = GREY) {
        Label(text, cx - Width(text) / 2, y, colour);
    }
    // Rectangle button: nine-slice of the square button, columns 3-10 repeated.
    void RectButton(int x, int y, int w, const std::string& icon, const std::string& text,
                    bool down = false) {
        // The source button is 13 pixels wide: 3 columns of left edge, 8 of middle and 2 of right
        // edge. The height is not stretched, so every button is 13 high.
        const Image& sq = _art.at(down ? "square_btn_down.png" : "square_btn.png");
        Image b(w, 13);
        b.Copy(sq.Crop(0, 0, 3, 13), 0, 0);
        // The middle repeats source columns 3 to 10. For w = 90 it fills columns 3 to 87, where
        // column 11 starts again at source column 3, and the right edge takes 88 and 89.
        for (int i = 3; i < w - 2; ++i)
            b.Copy(sq.Crop(3 + (i - 3) % 8, 0, 1, 13), i, 0);
        b.Copy(sq.Crop(11, 0, 2, 13), w - 2, 0);
        _img.Draw(b, x, H - y - 13);
        // A pressed button moves its content one pixel right and one down. Down is a smaller y
        // here, hence the minus signs.
        const int d = down ? 1 : 0;
        if (!icon.empty()) {
            Sprite(icon, x + 3 + d, y + 2 - d);
            Label(text, x + 13 + d, y + 3 - d);
        } else {
            // Without an icon the text is centred over the whole width; with one it starts at a
            // fixed column after the icon.
            Label(text, x + (w - Width(text)) / 2 + d, y + 3 - d);
        }
    }
    void Panel(int x, int y, int w, int h) {
        const Image& p = _art.at("popup_bg.png");
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // For w = 112, columns 0 to 6 map to themselves, 7 to 103 alternate between 8 and
                // 7, and 104 to 111 map to 9 to 16.
                const int sx = i < 7 ? i : (i >= w - 8 ? 17 - (w - i) : 7 + (i % 2));
                const int sy = j < 7 ? j : (j >= h - 8 ? 17 - (h - j) : 7 + (j % 2));
                _img.Blend(x + i, H - y - h + j, p.At(sx, sy));
            }
    }
    // The strand view: one row per letter, 6 px apart, beads swinging around the row centre.
    void Helix(const std::string& strand, int nx, int ny, float clock, int lettersPos, int selection = -1) {
        const int n = static_cast<int>(strand.size());
        for (int j = 0; j < n; ++j) {
            // The first letter is the top row. With six letters the offsets from ny run from 12
            // down to -18.
            const int y = ny + static_cast<int>(std::trunc(((n - 1 - j) - n * 0.5) * 6));
            // The phase in turns: 3 units of clock make one turn and each row lags the one above
            // by 0.06. Rows whose turn has not begun are held at 0, fully spread. At clock 2.2 the
            // first row is at 0.73 and rows from index 13 on are still at rest.
            float f = std::max(0.0f, j * -0.06f + clock / 3);
            // A quarter turn ahead of f, so that the bead pictures change in step with the swing:
            // around g = 0.5 and g = 0 the cosine below is near zero and the two beads pass each
            // other. The right bead takes the opposite picture to the left one.
            const float g = std::fmod(f + 0.25f, 1.0f);
            const char* left = g < 0.1f   ? "circle3.png"
                               : g < 0.4f ? "circle5.png"
                               : g < 0.6f ? "circle7.png"
                               : g < 0.9f ? "circle5.png"
                                          : "circle3.png";
            std::string right = std::string(left) == "circle7.png"   ? "circle3.png"
                                : std::string(left) == "circle3.png" ? "circle7.png"
                                                                     : "circle5.png";
            // Horizontal offset of the right bead, from -15 to 15; the left bead uses the
            // negative. A phase of 0 gives 15, 0.25 gives 0 and 0.5 gives -15, where the sides
            // have swapped.
            const int I = static_cast<int>(std::cos(-6.2831853f * f) * 15);
            const int l = std::string("TCAG").find(strand[j]);
            // The partner letter is two places on in "TCAG", which pairs T with A and C with G in
            // both directions.
            const int c = (l + 2) % 4;
            const bool sel = j == selection;
            // The selected row is drawn in white and pushed 3 pixels to the right.
            const int off = nx + (sel ? 3 : 0);
            // rung halves
            for (int k = 0; k < std::abs(I); ++k) {
                const int dir = I > 0 ? 1 : -1;
                _img.FillRect(off - dir * (k + 1) + (dir < 0 ? 0 : 0), H - y - 3, 1, 3,
                              sel ? WHITE : DARK[l]);
                _img.FillRect(off + dir * k, H - y - 3, 1, 3, sel ? WHITE : DARK[c]);
            }
            // The bead drawn last covers the other where they overlap, so the one using circle7
            // has to come second.
            const bool leftFront = std::string(left) == "circle7.png";
            if (leftFront) {
                Sprite(right, off + I - 3, y - 2, sel ? WHITE : LIGHT[c]);
                Sprite(left, off - I - 3, y - 2, sel ? WHITE : LIGHT[l]);
            } else {
                Sprite(left, off - I - 3, y - 2, sel ? WHITE : LIGHT[l]);
                Sprite(right, off + I - 3, y - 2, sel ? WHITE : LIGHT[c]);
            }
            const std::string letter(1, strand[j]);
            // The letters stand at a fixed distance outside the widest swing, so they stay in a
            // straight column while the beads move.
            if (lettersPos == 0)
                Label(letter, off - 15 - 7, y - 2, LIGHT[l]);
            else if (lettersPos == 1)
                Label(letter, off + 15 + 5, y - 2, LIGHT[l]);
            if (sel) Sprite("arrow.png", off + 15 + 10, y - 2);
        }
    }
    // Covers the whole canvas, so it belongs after the background and before the popup that should
    // stay bright.
    void Dim(uint8_t alpha) { _img.FillRect(0, 0, W, H, {0, 0, 0, alpha}); }

  private:
    // The art, font and text table are held by reference and must outlive the screen. The canvas
    // itself is owned, and Img() has to be copied to keep a picture after the screen is gone.
    const std::map<std::string, Image>& _art;
    TextPainter _painter;
    const BitmapFont& _font;
    const LocTable& _loc;
    int _lang;
    Image _img;
};

// A finished level uses the pressed picture, with its content shifted to match.
void LevelBadge(Screen& s, int x, int y, int number, int diff, bool done) {
    s.Sprite(done ? "square_btn_down.png" : "square_btn.png", x, y);
    const int d = done ? 1 : 0;
    // Numbers below 10 get a leading space, so they take the right-hand place of a two-digit
    // number.
    const std::string num = (number < 10 ? " " : "") + std::to_string(number);
    s.Label(num, x + 3 + d, y + 4 - d);
    s.Sprite("diff_" + std::to_string(diff) + ".png", x + 3 + d, y + 3 - d, GREY);
}

// A progress row for a pack with c of n levels done. n is a divisor and must not be 0.
void CompRow(Screen& s, int x, int y, const std::string& pack, int c, int n) {
    s.Sprite("level_comp_bg.png", x, y);
    // The bar is 40 columns long and rounds down: 3 of 10 gives 12. Any progress shows at least
    // one column, so 1 of 100 gives 1 rather than 0.
    int g = c * 40 / n;
    if (g == 0 && c > 0) g = 1;
    if (g == 40 && c < n) --g;
    s.Bar("level_comp_fg.png", x + 9, y + 1, g);
    s.Label(pack, x + 3, y + 1);
    const std::string label = std::to_string(c) + "/" + std::to_string(n);
    s.Label(label, x + (50 - s.Width(label)) / 2 + 4, y + 1);
}

// Two lines of text with an icon at the right: the name above, the remaining count below. The id
// selects the icon file, while nameId is looked up in the text table.
void MutationButton(Screen& s, int x, int y, const std::string& id, const std::string& nameId, int left,
                    int total, bool down = false) {
    s.Sprite(down ? "btn_down.png" : "btn.png", x, y);
    const int d = down ? 1 : 0;
    // The icon's left edge depends on the mutation, with "del" and "sub" sharing the last value.
    const int ax = id == "ins" ? 81 : id == "inv" ? 86 : 90;
    s.Sprite(id + "_0002.png", x + ax + d, y + 1 - d);
    s.Label(s.T(nameId), x + 7 + d, y + 8 - d);
    const std::string avail = s.T("available") + ":";
    s.Label(avail, x + 7 + d, y + 1 - d);
    // The count follows the measured width of the translated label, so a longer word moves it
    // right. It changes from white to a warning colour when none are left.
    s.Label(std::to_string(left) + "/" + std::to_string(total), x + 7 + d + s.Width(avail) + 2, y + 1 - d,
            left ? WHITE : Rgba{255, 110, 89, 255});
}

} // namespace

// Draws the screens for each language into memory and writes them at the end, so a loading error
// or a missing picture leaves no files behind.
int RunMockups(int argc, char** argv) {
    Options o;
    std::string error, csv;
    if (!o.Parse(argc, argv, &error) || !o.Has("out") || !o.Has("font") || !o.Has("loc") || o.args.empty())
        return Fail(error.empty() ? "mockups needs --out, --font, --loc and sources" : error);
    std::vector<PixelDoc> docs;
    BitmapFont font;
    if (!LoadDocs(o.Get("palette"), o.args, &docs, &error) ||
        !LoadFont(o.Get("palette"), o.Get("font"), &font, &error) ||
        !ReadTextFile(o.Get("loc"), &csv, &error))
        return Fail(error);
    // Pictures are found by block name, and a later block replaces an earlier one of the same
    // name. Blocks without pixels are left out and so count as missing.
    std::map<std::string, Image> art;
    for (const PixelDoc& d : docs)
        for (const PixelBlock& b : d.blocks)
            if (!b.image.Empty()) art[b.name] = b.image;
    LocTable loc;
    std::vector<std::string> problems;
    loc.Load(csv, o.Get("loc"), &problems);
    const std::string out = o.Get("out");
    std::vector<std::pair<std::string, Image>> shots;
    // These are the text columns of the table: 2 is English and 3 is French, as the suffixes show.
    for (int lang : {2, 3}) {
        const std::string suffix = lang == 2 ? "_en" : "_fr";
        {
            // Each scope starts a fresh canvas. This one has no text, so one language is enough.
            Screen s(art, font, loc, lang);
            s.Sprite("kelvaro.png", 43, 96);
            if (lang == 2) shots.push_back({"loading.png", s.Img()});
        }
        {
            Screen s(art, font, loc, lang);
            // The 32 letters at 6 pixels each fill the canvas height of 192. A lettersPos of 2
            // leaves the letters off.
            s.Helix("TTAGGCATACGCCAGCTCTTGACAGCTCTTGA", 20, H / 2 + 1, 2.2f, 2);
            s.Sprite("title.png", 48, H - 40);
            const int px = W / 2 + 2, py = H - 76;
            s.Sprite("play_btn.png", px, py);
            s.Sprite("play.png", px + 14, py + 14);
            s.Label(s.T("play"), px + (38 - s.Width(s.T("play"))) / 2, py + 5, WHITE);
            CompRow(s, 56, 92, "1", 4, 4);
            CompRow(s, 56, 84, "2", 3, 10);
            s.Sprite("btn_ad.png", 42, 20);
            s.Sprite("orb.png", 45, 23);
            s.Label(s.T("og_orb"), 42 + 18, 22);
            s.Centred(s.T("tryourgame"), 42 + 42, 39);
            s.Sprite("square_btn.png", W - 21, 1);
            s.Sprite("stats.png", W - 21 + 2, 3);
            s.Sprite("square_btn.png", W - 21 + 14, 1);
            s.Sprite("settings.png", W - 21 + 16, 3);
            shots.push_back({"main_menu" + suffix + ".png", s.Img()});
        }
        {
            Screen s(art, font, loc, lang);
            s.Sprite("ls_header.png", 0, H - 21);
            s.Centred(s.T("select_level"), W / 2, H - 9);
            CompRow(s, W / 2 - 25, H - 20, "1", 4, 4);
            s.Sprite("square_btn.png", 0, H - 13);
            s.Sprite("back.png", 2, H - 11);
            int y = H - 33;
            s.Centred(s.T("VERYEASY"), W / 2 + 5, y - 1);
            y -= 14;
            // Seven badges in rows of five: index 5 moves down one row and i % 5 restarts the
            // columns. The first four are shown as finished.
            for (int i = 0; i < 7; ++i) {
                if (i == 5) {
                    y -= 14;
                }
                LevelBadge(s, 35 + 14 * (i % 5), y, i + 1, 0, i < 4);
            }
            y -= 15;
            s.Centred(s.T("EASY"), W / 2 + 5, y - 1);
            y -= 14;
            // Numbering goes on from the group above: 8 to 12 here and 13 to 17 in the next group.
            // The difficulty pictures alternate between 1 and 2.
            for (int i = 0; i < 5; ++i)
                LevelBadge(s, 35 + 14 * i, y, i + 8, 1 + i % 2, false);
            y -= 15;
            s.Centred(s.T("MEDIUM"), W / 2 + 5, y - 1);
            y -= 14;
            for (int i = 0; i < 5; ++i)
                LevelBadge(s, 35 + 14 * i, y, i + 13, 2 + i % 4, false);
            shots.push_back({"level_select" + suffix + ".png", s.Img()});
        }
        {
            Screen s(art, font, loc, lang);
            // The starting strand has its letters on the left and the target on the right, which
            // keeps both sets away from the buttons in the middle. Their clocks differ, so the two
            // are caught at different points of the turn.
            s.Helix("TCAGGA", 20, 62, 1.3f, 0);
            s.Helix("TCAGTGA", W - 20, 62, 1.1f, 1);
            s.Sprite("square_btn.png", 0, H - 13);
            s.Sprite("menu.png", 2, H - 11);
            s.Sprite("square_btn.png", 13, H - 13);
            s.Sprite("help.png", 15, H - 11);
            s.Sprite("chrono.png", W - 41 - 11, H - 10);
            s.Label("0:42", W - 41, H - 10);
            LevelBadge(s, W - 14, H - 13, 12, 3, false);
            s.Label("2", W - 14 - 4, H - 13 + 4);
            s.Centred(s.T("select_mut"), W / 2, H - 20);
            int y = H - 32 - 16;
            // The counts and states vary on purpose of display: the deletion has none left and
            // shows the warning colour, and the substitution is drawn pressed.
            MutationButton(s, 8, y, "ins", "insertion", 1, 2);
            MutationButton(s, 8, y - 17, "del", "deletion", 0, 1);
            MutationButton(s, 8, y - 34, "sub", "substitution", 2, 2, true);
            MutationButton(s, 8, y - 51, "inv", "inversion", 1, 1);
            s.Centred(s.T("origin"), 20, 30);
            // Flipped, so 70 is the arrow's right edge.
            s.Sprite("arrow.png", W / 2 + 6, 30, WHITE, true);
            s.Centred(s.T("target"), W - 20, 30);
            shots.push_back({"in_game" + suffix + ".png", s.Img()});
        }
        {
            Screen s(art, font, loc, lang);
            // Row 3 of this strand is its first G. The buttons below therefore offer the other
            // three letters.
            s.Helix("TCAGGA", 20, 80, 1.3f, 0, 3);
            s.Helix("TCAGTGA", W - 20, 80, 1.1f, 1);
            s.Sprite("square_btn.png", 0, H - 39);
            s.Sprite("back.png", 2, H - 37);
            MutationButton(s, 13, H - 40, "sub", "substitution", 2, 2, true);
            s.Centred(s.T("select_actg"), W / 2, H - 51);
            const char* letters = "TCA";
            for (int i = 0; i < 3; ++i) {
                const int bx = 3 + 55 - 8 + i * 23, by = H - 72;
                s.Sprite(i == 2 ? "btn_small_down.png" : "btn_small.png", bx, by);
                // The letter is drawn in dark blue at the eight positions around (6, 5), then once
                // in colour at the centre. This makes a one-pixel outline and needs the coloured
                // letter to come last.
                for (auto [dx, dy] :
                     {std::pair{5, 4}, {6, 4}, {7, 4}, {5, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}})
                    s.Label(std::string(1, letters[i]), bx + dx, by + dy, BLUE);
                s.Label(std::string(1, letters[i]), bx + 6, by + 5, LIGHT[i]);
            }
            s.Sprite("tooltip.png", (W - 108) / 2, H / 2 - 5);
            s.Centred(s.T("tuto_wrong_actg"), W / 2, H / 2 - 5 + 1);
            shots.push_back({"choose_letter" + suffix + ".png", s.Img()});
        }
        {
            Screen s(art, font, loc, lang);
            s.Helix("TCAGGA", 20, 100, 1.3f, 0);
            s.Helix("TCAGTGA", W - 20, 100, 1.1f, 1);
            s.Dim(180);
            // With 7 rows the panel is 125 high and starts at y = 33. The first button is at 129
            // and the last at 39, 6 pixels above the panel's lower edge.
            const int rows = 7, ph = 4 + 10 + rows * 15 + 6;
            s.Panel(8, (H - ph) / 2, 112, ph);
            int y = (H + ph) / 2 - 16 - 13;
            // Icons and texts are matched by position, and both need as many entries as rows.
            const char* icons[] = {"play.png",      "retry.png",      "help.png", "music.png",
                                   "sound_off.png", "animations.png", "menu.png"};
            const std::string texts[] = {s.T("resume"),    s.T("retry"),
                                         s.T("howtoplay"), s.T("music"),
                                         s.T("sound"),     s.T("ANIMATIONS") + ": " + s.T("UIONLY"),
                                         s.T("backtomenu")};
            for (int i = 0; i < rows; ++i, y -= 15)
                s.RectButton(19, y, 90, icons[i], texts[i], i == 1);
            shots.push_back({"pause" + suffix + ".png", s.Img()});
        }
        {
            Screen s(art, font, loc, lang);
            // Same letters and same clock on both sides, so the solved strands look alike.
            s.Helix("TCAGTGA", 20, 100, 2.0f, 0);
            s.Helix("TCAGTGA", W - 20, 100, 2.0f, 1);
            s.Dim(120);
            s.Panel(8, 52, 112, 88);
            s.Centred(s.T("congratulations"), W / 2, 124);
            s.Sprite("chrono.png", 52 - 11, 112);
            s.Label("1:07", 52, 112);
            CompRow(s, W / 2 - 25, 101, "1", 4, 4);
            s.RectButton(19, 80, 90, "play.png", s.T("next"));
            s.RectButton(19, 65, 90, "menu.png", s.T("backtomenu"));
            shots.push_back({"win" + suffix + ".png", s.Img()});
        }
        {
            Screen s(art, font, loc, lang);
            s.Dim(150);
            // The mutation texts start on their own lines, indented by two spaces.
            const std::string text = s.T("help_text") + " " + s.T("help_text2") + "\n  " +
                                     s.T("help_mut_ins") + "\n  " + s.T("help_mut_del") + "\n  " +
                                     s.T("help_mut_sub") + "\n  " + s.T("help_mut_inv");
            TextPainter p(font);
            const std::string wrapped = p.Wrap(text, 112);
            // The panel grows with the wrapped text, so each language gets its own height: 12
            // lines give 132. The 8 must equal the font's line height, because Label places the
            // text by that and would otherwise drift from the panel's top edge.
            const int lines = p.Lines(wrapped), ph = lines * 8 + 36;
            s.Panel(4, (H - ph) / 2, 120, ph);
            s.Label(wrapped, 9, (H + ph) / 2 - 9 - lines * 8);
            s.RectButton(41, (H - ph) / 2 + 8, 45, "", s.T("ok"));
            shots.push_back({"how_to_play" + suffix + ".png", s.Img()});
        }
    }
    // Writing stops at the first failure; pictures already written stay on disk.
    for (auto& [name, img] : shots)
        if (!MakeParentDirs(out + "/" + name, &error) || !WritePng(out + "/" + name, img.Scaled(3), &error))
            return Fail(error);
    return 0;
}

} // namespace assets
