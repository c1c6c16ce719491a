/*
 * Settles the language from the localisation service, the game or device, and the one named at
 * start; without the service, Apply does nothing.
 */
#include "game/progress/SaveLanguage.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/text/kvLoc.h"

#include "engine/io/Device.h"

int32_t SaveLanguage::Current() {
    kvLoc* loc = kvLoc::Get();
    if (loc && loc->IsLanguageSet()) return loc->GetLanguage();
    kvGame* game = kvGame::Get();
    return game ? game->getCurrentLanguage() : engine::Device::getLanguageCode();
}

void SaveLanguage::Apply(int32_t code) {
    if (kvLoc* loc = kvLoc::Get()) loc->SetLanguage(code);
}

int32_t SaveLanguage::Chosen(int32_t saved) {
    return Explicit ? *Explicit : saved;
}
