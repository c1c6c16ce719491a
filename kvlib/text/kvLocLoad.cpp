/*
 * Runs the load as a small state machine that LoadUpdate advances one step per call. Load fixes
 * the language and enters the text phase, where one file is read per update. Each font then goes
 * through start, wait and atlas phases before the next begins. The wait ends in the texture's
 * completion callback, not in LoadUpdate, and the shared token decides whether that callback still
 * counts.
 */
#include "kvlib/text/kvLoc.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvTest.h"
#include "kvlib/data/kvGenerics.h"
#include "kvlib/data/kvTextCSVParser.h"
#include "kvlib/text/kvLanguages.h"

#include "engine/io/Device.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/TextureCache.h"

void kvLoc::Load() {
    kvContent::Load();
    // A language chosen beforehand wins; otherwise the game's is used, or the device's when no
    // game exists.
    if (!_languageSet) {
        kvGame* game = kvGame::Get();
        SetLanguage(game ? game->getCurrentLanguage() : engine::Device::getLanguageCode());
    }
    _phase = PHASE_TEXTS;
    _step = 0;
    _SetState(LOADING);
}

void kvLoc::LoadUpdate(float dt) {
    kvContent::LoadUpdate(dt);
    switch (_phase) {
    case PHASE_TEXTS:
        if (_step < _textFiles.size()) {
            _ReadTextFile(_textFiles[_step]);
            // The name is set after the main file is read because the parser returns the language
            // to use from then on, and the font has to match it.
            if (_step == 0) {
                _fonts[0] = kvLanguages::PrimaryFont(_language);
            }
            ++_step;
        }
        if (_step >= _textFiles.size()) {
            _phase = PHASE_FONT_START;
            _step = 0;
        }
        break;
    case PHASE_FONT_START:
        _StartFontTexture();
        break;
    case PHASE_FONT_WAIT:
        break;
    case PHASE_FONT_ATLAS:
        _BuildFontAtlas();
        break;
    default:
        break;
    }
}

void kvLoc::Unload() {
    kvContent::Unload();
    _phase = PHASE_IDLE;
    // A font texture still on its way must not move a later load along.
    ++*_loadToken;
}

void kvLoc::_ReadTextFile(const std::string& path) {
    kvTextCSVParser parser(_longestText);
    parser.SetTextFilter([this](const std::string& text) { return ParseLoc(text); });
    // The returned language is kept, so the next file is read with it.
    _language = parser.Load(_language, path, &_texts);
}

void kvLoc::_StartFontTexture() {
    if (_step >= _fonts.size()) {
        return;
    }
    // Set before the request, so that a completion arriving at once already finds the waiting
    // phase.
    _phase = PHASE_FONT_WAIT;
    if (kvTest::TestMode) {
        _phase = PHASE_FONT_ATLAS;
        return;
    }
    // The texture sits beside the font: "fonts/eu.fnt" gives "fonts/eu_0.png".
    std::string texture = kvGenerics::Replace(_fonts[_step], ".fnt", "_0.png");
    std::weak_ptr<uint64_t> token = _loadToken;
    uint64_t generation = *_loadToken;
    engine::TextureCache::getInstance().addImageAsync(texture, [this, token, generation](engine::Texture2D*) {
        auto alive = token.lock();
        // The token is tested before any member is touched, since it expires with the service. A
        // request made at generation 0 is ignored once Unload has moved the number to 1.
        if (alive && *alive == generation && _phase == PHASE_FONT_WAIT) {
            _phase = PHASE_FONT_ATLAS;
        }
    });
}

void kvLoc::_BuildFontAtlas() {
    // The phase stays here after the last font, so later updates end at this test and the handler
    // does not run again.
    if (_step >= _fonts.size()) {
        return; // already loaded
    }
    if (!kvTest::TestMode) {
        engine::FontAtlasCache::getInstance().getFontAtlasFNT(_fonts[_step]);
    }
    ++_step;
    if (_step < _fonts.size()) {
        _phase = PHASE_FONT_START;
        return;
    }
    _SetState(LOADED);
    // Called after the state change, so the handler sees the item as loaded.
    if (_onFontsLoaded) {
        _onFontsLoaded();
    }
}
