// The localisation table through the localisation service: the CSV of texts with the game's kind
// of replacements, then every text through the variant, duration, date, colour-span and checked
// format helpers.
//
// Input: byte 0 picks the language, byte 1 the replacements, byte 2 options (bit 0: longest-text
// mode, bit 1: the rest split into a main and a secondary file); the rest is the CSV text.
#include "kvlib/core/kvTest.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/text/kvSafeFormat.h"

#include "engine/core/Log.h"
#include "engine/core/Utf.h"
#include "engine/io/FileUtils.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct Replacement {
    const char* search;
    const char* replacement;
    bool icon;
};

// Like the game's own: colour tags, their ends, icon glyphs.
constexpr std::array<Replacement, 8> REPLACEMENTS = {{
    {"[hint]", "<color=#ffcc00>", false},
    {"[/hint]", "</color>", false},
    {"[err]", "<color=#ff000080>", false},
    {"[/err]", "</color>", false},
    {"{coin}", "\xE2\x83\x8B", true},
    {"{star}", "\xEF\xBF\xBF", true},
    {"%n", "%d", false},
    {"[", "<color=#", false},
}};

constexpr std::array<int32_t, 8> LANGUAGES = {0, 2, 4, 1, 21, 20, 99, -5};

// The scratch directory of this process, removed at exit.
struct ScratchDirectory {
    std::filesystem::path path;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& Directory() {
    static const ScratchDirectory dir{[] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("quarn-fuzz-loc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d / "loc");
        engine::FileUtils::getInstance()->setSearchPaths({d.string()});
        engine::FileUtils::getInstance()->setNotifyMissingFile(false);
        // Thousands of lines per second would only slow the fuzzer down.
        engine::setLogSink([](const std::string&) {});
        kvTest::TestMode = true;
        return d;
    }()};
    return dir.path;
}

void Write(const std::string& name, const std::string& text) {
    std::ofstream(Directory() / name, std::ios::binary | std::ios::trunc) << text;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Exercise(const kvLoc& loc, const std::string& text) {
    for (int value : {0, 1}) {
        std::string resolved = kvLoc::ConditionalReplace(text, "n", value);
        Check(resolved.size() <= text.size() + 1);
    }
    loc.Duration(text);
    kvSafeFormat::Format(text, {3, "word", 2.5});
    kvLabel::ColorChanges changes;
    std::string plain = kvLabel::ConvertColors(text, changes, engine::Color4B(1, 2, 3, 255));
    Check(plain.size() <= text.size());
    std::u16string units;
    if (engine::utf8ToUtf16(plain, units)) {
        for (const auto& change : changes) {
            Check(change.first <= units.size());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Directory();
    if (size < 3) {
        return 0;
    }
    int32_t language = LANGUAGES[data[0] % LANGUAGES.size()];
    uint8_t chosen = data[1];
    bool longest = data[2] & 1;
    bool split = data[2] & 2;
    std::string csv(reinterpret_cast<const char*>(data + 3), size - 3);

    kvLoc loc;
    if (split) {
        Write("loc/loc.csv", csv.substr(0, csv.size() / 2));
        Write("loc/extra.csv", csv.substr(csv.size() / 2));
        loc.AddSecondaryCSV("loc/extra.csv");
    } else {
        Write("loc/loc.csv", csv);
    }
    for (size_t i = 0; i < REPLACEMENTS.size(); ++i) {
        if (chosen & (1u << i)) {
            loc.AddReplacement(REPLACEMENTS[i].search, REPLACEMENTS[i].replacement, REPLACEMENTS[i].icon);
        }
    }
    loc.SetLongestText(longest);
    loc.SetLanguage(language);
    // Step by step as the loader does (test mode: nothing to wait for), within a bound.
    loc.Load();
    for (int step = 0; step < 16 && !loc.IsLoaded(); ++step) {
        loc.LoadUpdate(0.1f);
    }
    Check(loc.IsLoaded());
    int32_t used = loc.GetLanguage();
    Check(used == 0 || used == language);

    for (const auto& [id, text] : loc.GetTexts()) {
        Check(!id.empty());
        Check(&loc.GetText(id) == &text);
        Exercise(loc, text);
    }
    Exercise(loc, csv);
    for (int month = -1; month < 13; ++month) {
        loc.FormatDateDayMon(month + 1, month);
        loc.FormatDateDayMonth(31, month);
    }
    return 0;
}
