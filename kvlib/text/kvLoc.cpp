/*
 * Holds the set-up and the lookups of the localisation service. Files, fonts, language and
 * replacements are chosen first, because the load steps read those members as they advance. The
 * replacements are stored here and applied through ParseLoc, which the loader gives to the CSV
 * parser as a filter, so stored texts are already replaced when GetText finds them.
 */
#include "kvlib/text/kvLoc.h"

#include "kvlib/core/kvTest.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/text/kvLanguages.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"

#include <algorithm>

kvLoc* kvLoc::_instance = nullptr;

// Font slot 0 is held by an empty name until loading fills in the primary font, so the first
// secondary font gets index 1. The token's number goes up by one with each Unload.
kvLoc::kvLoc()
    : kvContent("kvLoc", true, LOAD_DURATION), _textFiles{MAIN_CSV}, _fonts{""},
      _supportedLanguages{kvLanguages::ENGLISH, kvLanguages::FRENCH},
      _loadToken(std::make_shared<uint64_t>(0)) {
    if (_instance) {
        engine::log("already existing singleton");
    }
    _instance = this;
    if (_supportedLanguages.empty()) {
        engine::log("must be at least one");
    }
}

kvLoc::~kvLoc() {
    // A newer instance may have taken over the pointer, and destroying an older one must not clear
    // it.
    if (_instance == this) {
        _instance = nullptr;
    }
}

// Stays true once loading has finished, since only Unload brings the phase back to idle.
bool kvLoc::_LoadingStarted() const {
    return _phase != PHASE_IDLE;
}

void kvLoc::AddSecondaryCSV(const std::string& path) {
    if (_LoadingStarted()) {
        engine::log("must be called before loading");
    }
    _textFiles.push_back(path);
}

int kvLoc::AddSecondaryFont(const std::string& name) {
    if (_LoadingStarted()) {
        engine::log("must be called before loading");
    }
    _fonts.push_back(name.find(".fnt") != std::string::npos ? name : "fonts/" + name + ".fnt");
    return static_cast<int>(_fonts.size() - 1);
}

void kvLoc::SetSupportedLanguages(const std::vector<int32_t>& languages) {
    _supportedLanguages = languages;
    if (_supportedLanguages.empty()) {
        engine::log("must be at least one");
    }
}

// Marks the language as set even when it falls back to English, so Load will not choose again.
// Test mode takes a supported code without looking for its font file.
void kvLoc::SetLanguage(int32_t code) {
    if (_LoadingStarted()) {
        engine::log("too late to change language");
    }
    bool supported =
        std::find(_supportedLanguages.begin(), _supportedLanguages.end(), code) != _supportedLanguages.end();
    if (!supported) {
        _language = kvLanguages::ENGLISH;
    } else if (kvTest::TestMode ||
               engine::FileUtils::getInstance()->isFileExist(kvLanguages::PrimaryFont(code))) {
        _language = code;
    } else {
        _language = kvLanguages::ENGLISH;
    }
    _languageSet = true;
}

int32_t kvLoc::GetLanguage() const {
    if (!_languageSet) {
        engine::log("language not set");
    }
    return _language;
}

std::string kvLoc::GetLanguageAsString(int32_t code) {
    return kvLanguages::Id(code);
}

int32_t kvLoc::GetLanguageAsType(const std::string& id) {
    return kvLanguages::FromId(id);
}

std::string kvLoc::WithColon(const std::string& label) const {
    // Testing the flag first keeps this quiet before a language is chosen, where GetLanguage would
    // log.
    const bool spaced = _languageSet && GetLanguageAsString(_language) == "fr";
    return label + (spaced ? NARROW_NO_BREAK_SPACE : "") + ":";
}

const std::string& kvLoc::GetText(const std::string& id) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string unknown = UNKNOWN_TEXT;
    auto it = _texts.find(id);
    if (it == _texts.end()) {
        engine::log("unknown id %s", id.c_str());
        return unknown;
    }
    return it->second;
}

// A second call with the same search text overwrites the first. Texts read earlier are not
// revisited.
void kvLoc::AddReplacement(const std::string& search, const std::string& replacement, bool icon) {
    _replacements[search] = icon ? "<color=#ffffff>" + replacement + "</color>" : replacement;
}

std::string kvLoc::ParseLoc(const std::string& text) const {
    std::string result = text;
    // The map's order matters when replacements chain: with "a" to "b" and "b" to "c", the text
    // "a" ends as "c".
    for (const auto& [search, replacement] : _replacements) {
        result = kvGenerics::Replace(result, search, replacement);
    }
    return result;
}

float kvLoc::GetLetterWidth(uint32_t letter, const std::string& fontFile) const {
    // The primary font's name is still empty until the first text file has been read.
    const std::string& font = fontFile.empty() ? GetPrimaryFont() : fontFile;
    engine::FontAtlas* atlas = engine::FontAtlasCache::getInstance().getFontAtlasFNT(font);
    engine::FontLetterDefinition definition;
    if (!atlas || !atlas->getLetterDefinition(static_cast<char32_t>(letter), definition) ||
        !definition.validDefinition) {
        engine::log("could not find letter width, make sure you put the ref icon in the font");
        return 0;
    }
    return static_cast<float>(definition.xAdvance);
}
