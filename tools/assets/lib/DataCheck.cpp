/*
 * Checks a built data folder against a JSON manifest and gathers the mismatches as text lines
 * instead of stopping at the first. CheckData parses the manifest, tests plain files and white
 * images itself, then hands the manifest to one function each for sheets, font, texts and sounds,
 * which append to the same problem list. The font comes before the texts because its glyph table
 * is used to check characters and measure widths. Absent manifest sections read as null JSON
 * values and mostly just give empty loops.
 */
#include "tools/assets/lib/DataCheck.h"

#include "tools/assets/lib/DataReaders.h"
#include "tools/assets/lib/LocTable.h"
#include "tools/assets/lib/PixelArt.h"
#include "tools/assets/lib/PngFile.h"
#include "tools/assets/lib/Utf8.h"

#include "kvlib/json/kvJsonReader.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

namespace assets {

namespace {

using Problems = std::vector<std::string>;

std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Frame constraints: "size" exact, "max" upper bounds, "white" every opaque pixel white (tinted sprites).
void CheckFrame(const std::string& sheetName, const PlistSheet& sheet, const Image& page,
                const std::string& name, const Json::Value& rule, Problems* problems) {
    auto it = sheet.frames.find(name);
    // The other rules need the frame's rectangle, so a missing frame yields just this one problem.
    if (it == sheet.frames.end()) {
        problems->push_back(sheetName + ": missing frame " + name);
        return;
    }
    const PlistFrame& f = it->second;
    if (f.rotated) problems->push_back(sheetName + ": frame " + name + " is rotated");
    // The size is a pair of width and height and must match exactly: a 32x30 frame fails a rule of
    // [32, 32].
    if (rule.isMember("size") && (f.w != rule["size"][0].asInt() || f.h != rule["size"][1].asInt()))
        problems->push_back(sheetName + ": frame " + name + " is " + Size(f.w, f.h) + ", expected " +
                            Size(rule["size"][0].asInt(), rule["size"][1].asInt()));
    // The bounds are inclusive, so a frame exactly as large as max passes.
    if (rule.isMember("max") && (f.w > rule["max"][0].asInt() || f.h > rule["max"][1].asInt()))
        problems->push_back(sheetName + ": frame " + name + " is " + Size(f.w, f.h) + ", larger than " +
                            Size(rule["max"][0].asInt(), rule["max"][1].asInt()));
    // Pixels can be tested only when the page image was loaded; with an empty page the rule is
    // passed over.
    if (rule.get("white", false).asBool() && !page.Empty())
        for (int y = f.y; y < f.y + f.h; ++y)
            for (int x = f.x; x < f.x + f.w; ++x) {
                // A rectangle may reach beyond the image, and At must not be asked for those
                // pixels. CheckSheets reports frames that leave the page size given in the plist.
                if (!page.Contains(x, y)) continue;
                const Rgba p = page.At(x, y);
                // Fully transparent pixels may hold any colour, while partly transparent ones must
                // be white as well.
                if (p.a != 0 && (p.r != 255 || p.g != 255 || p.b != 255)) {
                    problems->push_back(sheetName + ": frame " + name +
                                        " is tinted by the game and must be drawn in white only");
                    // One stray pixel is enough, so a frame gets at most one such line.
                    return;
                }
            }
}

// The frame, animation and icon rules are applied to each listed sheet in turn, so every sheet
// must hold the complete set by itself.
void CheckSheets(const Json::Value& m, const std::string& dir, Problems* problems) {
    for (const Json::Value& sheetName : m["sheets"]) {
        const std::string base = sheetName.asString();
        PlistSheet sheet;
        std::string error;
        if (!ReadPlistSheet(dir + "/" + base + ".plist", &sheet, &error)) {
            problems->push_back(error);
            // Without the plist there are no frames to compare, so the sheet is skipped.
            continue;
        }
        if (sheet.textureFileName != base + ".png")
            problems->push_back(base + ".plist: textureFileName is '" + sheet.textureFileName + "'");
        Image page;
        // An unreadable image is reported but does not end the checks of this sheet, since most of
        // the rules below need only the plist.
        if (!ReadPng(dir + "/" + base + ".png", &page, &error)) {
            problems->push_back(error);
        } else if (page.Width() != sheet.width || page.Height() != sheet.height) {
            problems->push_back(base + ".plist: size does not match " + base + ".png");
        }
        for (const auto& [name, f] : sheet.frames)
            if (f.x < 0 || f.y < 0 || f.x + f.w > sheet.width || f.y + f.h > sheet.height)
                problems->push_back(base + ".plist: frame " + name + " lies outside the page");
        for (const std::string& name : m["frames"].getMemberNames())
            CheckFrame(base, sheet, page, name, m["frames"][name], problems);
        for (const std::string& anim : m["animations"].getMemberNames()) {
            const Json::Value& rule = m["animations"][anim];
            char buf[64];
            int count = 0;
            // Counts frames upward from _0000 until a name is missing, so numbering must have no
            // gaps: with 0000, 0001 and 0003 present the count is 2, and 0003 is not looked at.
            // Each frame found must also meet the animation's own size, max and white rules.
            for (;; ++count) {
                std::snprintf(buf, sizeof buf, "%s_%04d.png", anim.c_str(), count);
                if (!sheet.frames.count(buf)) break;
                CheckFrame(base, sheet, page, buf, rule, problems);
            }
            // An animation that states no frame count needs at least 2.
            if (count < rule.get("frames", 2).asInt())
                problems->push_back(base + ": animation " + anim + " has " + std::to_string(count) +
                                    " frames (" + anim + "_0000.png on), needs " +
                                    std::to_string(rule.get("frames", 2).asInt()));
            // Stills are single frames with names of their own, held to the same rule as the
            // animation.
            for (const Json::Value& still : rule["stills"])
                CheckFrame(base, sheet, page, still.asString(), rule, problems);
        }
        const Json::Value& og = m["other_games"];
        // The game's own id is left out, so no icon of itself is required; CheckTexts skips the
        // same id.
        for (const Json::Value& id : og["ids"])
            if (id.asString() != og["self"].asString())
                CheckFrame(base, sheet, page, id.asString() + ".png", og["icon"], problems);
    }
}

// Expands entries into code points with both ends included: "U+0041-U+0043" gives three and
// "U+0041" gives one. An entry of another form is reported and skipped, and the rest still count.
std::vector<uint32_t> GlyphList(const Json::Value& list, Problems* problems) {
    std::vector<uint32_t> out;
    static const std::regex range("U\\+([0-9A-Fa-f]+)(-U\\+([0-9A-Fa-f]+))?");
    for (const Json::Value& v : list) {
        std::smatch mt;
        const std::string s = v.asString();
        if (!std::regex_match(s, mt, range)) {
            problems->push_back("manifest: bad glyph entry " + s);
            continue;
        }
        uint32_t lo = std::stoul(mt[1].str(), nullptr, 16);
        // Group 3 takes part in the match only for a range; a single code point is its own upper
        // end.
        uint32_t hi = mt[3].matched ? std::stoul(mt[3].str(), nullptr, 16) : lo;
        for (uint32_t c = lo; c <= hi; ++c)
            out.push_back(c);
    }
    return out;
}

// Removes each pair of angle brackets with what lies between. A "<" with no closing ">" stays as
// text.
std::string StripTags(const std::string& s) {
    return std::regex_replace(s, std::regex("<[^<>]*>"), "");
}

// Returns the advance sum of the widest line, not of the whole text. With an advance of 6 per
// character, "AB" over "C" measures 12.
int TextWidth(const FntFont& font, const std::string& text) {
    std::vector<uint32_t> cps;
    DecodeUtf8(text, &cps);
    int widest = 0, w = 0;
    for (uint32_t c : cps) {
        if (c == '\n') {
            w = 0;
            continue;
        }
        auto it = font.chars.find(c);
        // A character the font lacks adds no width here; CheckTexts reports such characters of the
        // table separately.
        w += it == font.chars.end() ? 0 : it->second.advance;
        widest = std::max(widest, w);
    }
    return widest;
}

// A null font means the descriptor could not be read. Ids, empty texts and trailing colons are
// still checked then, but characters and widths are not.
void CheckTexts(const Json::Value& m, const std::string& dir, const FntFont* font, Problems* problems) {
    const Json::Value& t = m["texts"];
    const std::string file = t.get("file", "loc/loc.csv").asString();
    std::string text, error;
    if (!ReadTextFile(dir + "/" + file, &text, &error)) {
        problems->push_back(error);
        return;
    }
    LocTable table;
    // The table gets the problem list itself, and the checks below go on with whatever entries it
    // holds.
    table.Load(text, file, problems);
    std::vector<std::string> ids;
    for (const Json::Value& id : t["ids"])
        ids.push_back(id.asString());
    // Both ends are included: a format of "level_%d" from 1 to 3 requires level_1, level_2 and
    // level_3.
    for (const Json::Value& p : t["patterns"])
        for (int i = p["from"].asInt(); i <= p["to"].asInt(); ++i) {
            char buf[64];
            std::snprintf(buf, sizeof buf, p["format"].asCString(), i);
            ids.push_back(buf);
        }
    const Json::Value& og = m["other_games"];
    // Each other game needs a text whose id is its own id after "og_".
    for (const Json::Value& id : og["ids"])
        if (id.asString() != og["self"].asString()) ids.push_back("og_" + id.asString());
    for (const std::string& id : ids) {
        // An id that is missing altogether gives one problem, not one for each language.
        const LocEntry* e = table.Find(id);
        if (!e) {
            problems->push_back(file + ": missing text id " + id);
            continue;
        }
        for (const Json::Value& lang : t["languages"])
            if (e->Text(LocTable::Column(lang.asString())).empty())
                problems->push_back(file + ":" + std::to_string(e->line) + ": '" + id + "' has no " +
                                    lang.asString() + " text");
    }
    // Ids absent from the table are passed over here, as this list only restricts texts that
    // exist.
    for (const Json::Value& id : t["no_trailing_colon"])
        if (const LocEntry* e = table.Find(id.asString()))
            for (const Json::Value& lang : t["languages"]) {
                std::string s = e->Text(LocTable::Column(lang.asString()));
                // Trailing spaces are peeled off first so that "Score: " is caught as well as
                // "Score:". The break after the report keeps it to one line per text.
                while (!s.empty() && (s.back() == ' ' || s.back() == ':'))
                    if (s.back() == ':') {
                        problems->push_back(file + ": '" + id.asString() + "' (" + lang.asString() +
                                            ") ends in a colon, which the game adds itself");
                        break;
                    } else {
                        s.pop_back();
                    }
            }
    if (!font) return;
    // Every character of every supported language must be a glyph of the font.
    for (const auto& [id, e] : table.Entries())
        for (const Json::Value& lang : t["languages"]) {
            // This covers every entry of the table, including ids the manifest does not name. Line
            // feeds are exempt because they need no glyph.
            std::vector<uint32_t> cps;
            DecodeUtf8(e.Text(LocTable::Column(lang.asString())), &cps);
            for (uint32_t c : cps)
                if (c != '\n' && !font->chars.count(c))
                    problems->push_back(file + ":" + std::to_string(e.line) + ": '" + id + "' (" +
                                        lang.asString() + ") uses " + CodePointName(c) + " '" +
                                        EncodeUtf8(c) + "', which the font lacks");
        }
    // Width budgets: "{id}" is replaced by the text of the id in each language.
    static const std::regex ref("\\{([A-Za-z0-9_]+)\\}");
    for (const Json::Value& rule : t["widths"])
        for (const Json::Value& lang : t["languages"]) {
            std::string composed;
            std::string pattern = rule["text"].asString();
            // The iterator last marks the end of the pattern part already copied. For "{score}:
            // 99" with the text "Points", the loop appends "Points" and moves last past the
            // closing brace, then the append after the loop adds ": 99".
            auto last = pattern.cbegin();
            for (auto it = std::sregex_iterator(pattern.begin(), pattern.end(), ref);
                 it != std::sregex_iterator(); ++it) {
                composed.append(last, pattern.cbegin() + it->position());
                const LocEntry* e = table.Find((*it)[1].str());
                // An unknown id expands to nothing, so the rest of the pattern is still measured.
                composed += e ? e->Text(LocTable::Column(lang.asString())) : "";
                last = pattern.cbegin() + it->position() + it->length();
            }
            composed.append(last, pattern.cend());
            // Tags are stripped after the references are filled in, so markup that came from a
            // text costs no width either.
            const int w = TextWidth(*font, StripTags(composed));
            // The budget is inclusive: a text exactly max pixels wide fits.
            if (w > rule["max"].asInt())
                problems->push_back(file + ": \"" + StripTags(composed) + "\" (" + lang.asString() + ") is " +
                                    std::to_string(w) + " px wide, its place holds " +
                                    std::to_string(rule["max"].asInt()));
        }
}

// The ok flag tells only whether the descriptor was read. A wrong page name, size or glyph set is
// reported but leaves it true, so CheckData still checks the texts with this font.
void CheckFont(const Json::Value& m, const std::string& dir, FntFont* font, bool* ok, Problems* problems) {
    const Json::Value& f = m["font"];
    const std::string file = f["file"].asString();
    std::string error;
    *ok = ReadFnt(dir + "/" + file, font, &error);
    if (!*ok) {
        problems->push_back(error);
        return;
    }
    const std::string folder = std::filesystem::path(file).parent_path().string();
    std::string expectedPage = std::filesystem::path(file).filename().string();
    // The last four characters are cut as the extension, so "fonts/eu.fnt" leads to "eu_0.png".
    expectedPage = expectedPage.substr(0, expectedPage.size() - 4) + "_0.png";
    if (font->pageFile != expectedPage)
        problems->push_back(file + ": page file is '" + font->pageFile + "', the game loads " + expectedPage);
    Image page;
    // The image is opened under the expected name, not the one in the descriptor, and its size
    // must equal the scale values there.
    if (!ReadPng(dir + "/" + folder + "/" + expectedPage, &page, &error))
        problems->push_back(error);
    else if (page.Width() != font->scaleW || page.Height() != font->scaleH)
        problems->push_back(file + ": scaleW/scaleH do not match the page");
    for (uint32_t c : GlyphList(f["glyphs"], problems))
        if (!font->chars.count(c)) problems->push_back(file + ": missing glyph " + CodePointName(c));
    // The line height is compared only if the manifest gives one.
    if (f.isMember("line_height") && font->lineHeight != f["line_height"].asInt())
        problems->push_back(file + ": lineHeight " + std::to_string(font->lineHeight) + ", layouts expect " +
                            f["line_height"].asString());
}

void CheckSounds(const Json::Value& m, const std::string& dir, Problems* problems) {
    for (const std::string& name : m["sounds"].getMemberNames()) {
        const Json::Value& rule = m["sounds"][name];
        const std::string path = dir + "/sounds/" + name + ".ogg";
        OggInfo info;
        std::string error;
        // A sound that cannot be decoded has no length or level to judge, so its limits are
        // skipped.
        if (!ProbeOgg(path, &info, &error)) {
            problems->push_back(error);
            continue;
        }
        // Both time limits are optional and inclusive.
        if (rule.isMember("min_seconds") && info.seconds < rule["min_seconds"].asDouble())
            problems->push_back(path + ": lasts " + std::to_string(info.seconds) + " s, needs " +
                                rule["min_seconds"].asString());
        if (rule.isMember("max_seconds") && info.seconds > rule["max_seconds"].asDouble())
            problems->push_back(path + ": lasts " + std::to_string(info.seconds) + " s, at most " +
                                rule["max_seconds"].asString());
        // Full scale for decoded samples is 1.0, so a peak above it counts as clipped, and an rms
        // under 0.01 counts as silent.
        if (info.peak > 1.0f || info.rms < 0.01f) problems->push_back(path + ": clipped or silent");
    }
}

} // namespace

// An unreadable or malformed manifest returns at once with that single line, since nothing can be
// compared without it. Otherwise an empty result means that no check found a problem.
std::vector<std::string> CheckData(const std::string& manifestPath, const std::string& dir,
                                   const std::set<std::string>& allowMissing) {
    Problems problems;
    std::string text, error;
    if (!ReadTextFile(manifestPath, &text, &error)) return {error};
    Json::Value m;
    if (!kvJsonReader::Parse(text, m, &error)) return {manifestPath + ": " + error};
    for (const Json::Value& f : m["files"])
        if (!std::filesystem::is_regular_file(dir + "/" + f.asString())) {
            // An allowed file gives a warning on stderr and does not enter the result. The name
            // must be spelled exactly as in the manifest.
            if (allowMissing.count(f.asString()))
                std::fprintf(stderr, "data check: warning: %s is missing (allowed for now)\n", f.asCString());
            else
                problems.push_back("missing file " + f.asString());
        }
    for (const Json::Value& f : m["white_images"]) {
        Image img;
        if (!ReadPng(dir + "/" + f.asString(), &img, &error)) {
            problems.push_back(error);
            continue;
        }
        // Stricter than the white rule for frames: alpha must be 255 too, so a single transparent
        // pixel fails the image. The break limits it to one problem per image.
        for (const Rgba& p : img.Pixels())
            if (p != Rgba{255, 255, 255, 255}) {
                problems.push_back(f.asString() + ": must be opaque white");
                break;
            }
    }
    CheckSheets(m, dir, &problems);
    FntFont font;
    bool fontOk = false;
    CheckFont(m, dir, &font, &fontOk, &problems);
    // The font is passed on only if it was read, because its tables may be incomplete otherwise.
    CheckTexts(m, dir, fontOk ? &font : nullptr, &problems);
    CheckSounds(m, dir, &problems);
    return problems;
}

} // namespace assets
