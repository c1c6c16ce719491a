/*
 * Sets up a kvUIPopup with the settings the information pages share and opens it.
 */
#include "game/ui/InfoPopup.h"

#include "kvlib/ui/kvUIPopup.h"

kvUIPopup* OpenInfoPopup(const std::string& name, engine::Node* content, bool hidesBelow, float overScreen) {
    kvUIPopup* popup = kvUIPopup::Create(name);
    popup->additionalNode = content;
    // 0 already turns the full-screen background on; the default -1 leaves it off.
    popup->fullScreenBg = overScreen >= 0;
    popup->keepAbove = overScreen;
    popup->tapOutsideCloses = true;
    popup->hidesPopupsBelow = hidesBelow;
    popup->backCloses = true;
    popup->buttons = kvUIPopupButtons::OkNoUIMessage;
    return popup->Open();
}
