#pragma once

#include "kvlib/core/kvContent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The localisation service: every user-visible text by id in one language chosen before loading,
// the language's bitmap fonts, the replacements applied to every loaded text (colour tags, icon
// glyphs) and the date, duration and number helpers. Also the content item that loads all this
// step by step: one text file per step, then each font's texture and atlas.
class kvLoc : public kvContent {
  public:
    static constexpr const char* UNKNOWN_TEXT = "--UNKNOWN ID--";
    static constexpr const char* MAIN_CSV = "loc/loc.csv";
    static constexpr float LOAD_DURATION = 1.5f;

    enum LoadPhase : int32_t {
        PHASE_IDLE = 0,
        PHASE_TEXTS = 1,
        PHASE_FONT_START = 2,
        PHASE_FONT_WAIT = 3,
        PHASE_FONT_ATLAS = 4,
    };

    // Called twice by FormatDateDayMonth: (true, month id) and (false, format id); returns the id
    // to use instead.
    using IdRewrite = std::function<std::string(bool isMonth, const std::string& id)>;
    // The platform's formatting of a number with a number of decimals.
    using NumberFormatter = std::function<std::string(float value, int decimals)>;

    static kvLoc* Get() { return _instance; }

    kvLoc();
    ~kvLoc() override;

    // --- set-up, before loading ---
    void AddSecondaryCSV(const std::string& path);
    // A name without ".fnt" means "fonts/" + name + ".fnt". Returns the font's index.
    int AddSecondaryFont(const std::string& name);
    // An unsupported code, or one whose primary font file is missing, gives English.
    void SetLanguage(int32_t code);
    void SetSupportedLanguages(const std::vector<int32_t>& languages);
    const std::vector<int32_t>& GetSupportedLanguages() const { return _supportedLanguages; }
    // Search text -> replacement, applied to every text as it is read. With `icon` the replacement
    // is wrapped in white colour tags, so an icon glyph keeps its colours in any label.
    void AddReplacement(const std::string& search, const std::string& replacement, bool icon = false);
    // Development option: keep the longest translation of each text.
    void SetLongestText(bool longest) { _longestText = longest; }
    // Runs once the fonts are ready (the UI rebuilds its button definitions then).
    void SetOnFontsLoaded(std::function<void()> handler) { _onFontsLoaded = std::move(handler); }

    // --- languages ---
    // Logs "language not set" before SetLanguage.
    int32_t GetLanguage() const;
    // The same without the check.
    int32_t GetCurrentLanguage() const { return _language; }
    bool IsLanguageSet() const { return _languageSet; }
    static std::string GetLanguageAsString(int32_t code);
    static int32_t GetLanguageAsType(const std::string& id);

    // --- texts ---
    // The stored text (valid while the service lives); UNKNOWN_TEXT, logged, for an unknown id.
    const std::string& GetText(const std::string& id) const;
    bool HasText(const std::string& id) const { return _texts.count(id) != 0; }
    // A label with its colon as the current language writes it: "Left:" in English, "Reste :" in
    // French, with the narrow no-break space of the font between.
    std::string WithColon(const std::string& label) const;
    static constexpr const char* NARROW_NO_BREAK_SPACE = "\u202F";
    const std::map<std::string, std::string>& GetTexts() const { return _texts; }
    // Every replacement in ascending order of search text, each on the previous one's output.
    std::string ParseLoc(const std::string& text) const;
    // Resolves every "[key:first:second]": first for value 0, second otherwise.
    static std::string ConditionalReplace(const std::string& text, const std::string& key, int value);
    // UTF-8 of one code point up to 0xFFFF; empty for 0 and, logged, above.
    static std::string HexCodePointToUTF8(uint32_t codePoint);

    // --- fonts ---
    const std::vector<std::string>& GetFonts() const { return _fonts; }
    const std::string& GetPrimaryFont() const { return _fonts[0]; }
    // Horizontal advance of a letter in a font (the primary font when empty); 0, logged, when the
    // font does not have it.
    float GetLetterWidth(uint32_t letter, const std::string& fontFile = "") const;

    // --- formatting (formats come from the table and are checked) ---
    // "day_mon" applied to the day and "month_abbr<n>" (month 0 is January), in the order that
    // "day_mon_order" gives.
    std::string FormatDateDayMon(int day, int month) const;
    // The same with the full month name "month<n>".
    std::string FormatDateDayMonth(int day, int month, const IdRewrite& rewrite = nullptr) const;
    // "P" + number + W, M or D: "week"/"weeks", "month"/"months", "day"/"days" applied to the
    // number; empty for any other form.
    std::string Duration(const std::string& period) const;
    // Through the number formatter (the platform's; the desktop one by default).
    std::string FormatNumber(float value, int decimals) const;
    // Empty brings back the desktop formatter.
    static void SetNumberFormatter(NumberFormatter formatter);

    // --- content item ---
    void Load() override;
    void LoadUpdate(float dt) override;
    void Unload() override;
    int32_t GetLoadPhase() const { return _phase; }

  private:
    bool _LoadingStarted() const;
    void _ReadTextFile(const std::string& path);
    void _StartFontTexture();
    void _BuildFontAtlas();

    static kvLoc* _instance;
    static NumberFormatter _numberFormatter;

    std::map<std::string, std::string> _texts;
    std::vector<std::string> _textFiles;
    std::vector<std::string> _fonts;
    std::map<std::string, std::string> _replacements;
    std::vector<int32_t> _supportedLanguages;
    int32_t _language = 0;
    bool _languageSet = false;
    int32_t _phase = PHASE_IDLE;
    size_t _step = 0;
    bool _longestText = false;
    std::function<void()> _onFontsLoaded;
    // Lets a texture completion that arrives after this service is gone (or unloaded) do nothing.
    std::shared_ptr<uint64_t> _loadToken;
};
