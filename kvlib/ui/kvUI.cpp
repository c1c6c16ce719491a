/*
 * Connects input, graphics, localisation, popups and the game. Install registers callbacks that
 * reach the current instance; buttons and the input service then send their events to UICallback,
 * which offers them to the back interceptor, the popups and finally the game. The standard answer
 * sets are filled by SetupButtonsDef and have to be ready before a popup such as the quit popup
 * copies them.
 */
#include "kvlib/ui/kvUI.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvGameMode.h"
#include "kvlib/core/kvGraphics.h"
#include "kvlib/core/kvInput.h"
#include "kvlib/text/kvLoc.h"
#include "kvlib/ui/kvResolutionChangeListener.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUILayoutableMenuItemSprite.h"
#include "kvlib/ui/kvUIPopup.h"
#include "kvlib/ui/kvUIPopupButtons.h"

#include "engine/core/Log.h"

kvUI* kvUI::_instance = nullptr;

kvUI::kvUI() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvUI::~kvUI() {
    if (_instance == this) {
        // Comes before the instance is cleared, because Uninstall does nothing for an object that
        // is not the current instance.
        Uninstall();
        _instance = nullptr;
    }
}

void kvUI::Install() {
    // The callbacks look the instance up on each call instead of capturing this, so one that
    // outlives the object does nothing.
    kvInput::SetUIEventSink([](const std::string& event, kvUIType type) {
        return _instance ? _instance->UICallback(event, type) : false;
    });
    // A service that does not exist yet is skipped and not hooked later, so graphics and
    // localisation must be created before Install runs.
    if (kvGraphics* graphics = kvGraphics::Get())
        graphics->SetResolutionChangeHandler([] {
            if (_instance) _instance->OnResolutionChanged();
        });
    if (kvLoc* loc = kvLoc::Get())
        loc->SetOnFontsLoaded([] {
            if (_instance) _instance->SetupButtonsDef();
        });
}

void kvUI::Uninstall() {
    // An instance that has been replaced must not remove the hooks of its successor.
    if (_instance != this) return;
    kvInput::SetUIEventSink(nullptr);
    if (kvGraphics* graphics = kvGraphics::Get()) graphics->SetResolutionChangeHandler(nullptr);
    if (kvLoc* loc = kvLoc::Get()) loc->SetOnFontsLoaded(nullptr);
}

void kvUI::SetupButtonsDef() {
    kvLoc* loc = kvLoc::Get();
    // Without localisation the text id itself serves as the label. The labels are stored as plain
    // text, so they follow a language change only when this method runs again.
    auto text = [loc](const char* id) { return loc ? loc->GetText(id) : std::string(id); };
    kvUIPopupButtons::YesNo = {{text("yes"), "yes", kvUITypes::POPUP, BTN_RED, 1.0f},
                               {text("no"), "no", kvUITypes::POPUP, BTN_RED, 1.0f}};
    kvUIPopupButtons::Ok = {{text("ok"), "ok", kvUITypes::POPUP, BTN_RED, 1.0f}};
    kvUIPopupButtons::OkNoUIMessage = {{text("ok"), "", kvUITypes::POPUP, BTN_RED, 1.0f}};
    kvUIPopupButtons::BackNoUIMessage = {{text("back"), "", kvUITypes::BACK, BTN_RED, 1.0f}};
    kvUIPopupButtons::None.clear();
}

kvUILayoutableMenu* kvUI::CreateMenu(engine::Node* parent, const std::string& name) {
    kvUILayoutableMenu* menu = kvUILayoutableMenu::create(name);
    if (parent) parent->addChild(menu);
    return menu;
}

kvUILayoutableMenuItemSprite* kvUI::CreateButton(kvUILayoutableMenu* menu, const std::string& image,
                                                 const std::string& message, kvUIType type) {
    // Message and type are captured by value, since the button is activated long after this call
    // has returned.
    auto* item =
        kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim(image, [message, type](engine::MenuItem*) {
            if (!_instance || !_instance->UICallback(message, type))
                engine::log("unhandled ui message %s (button)", message.c_str());
        });
    if (item && menu) menu->addChild(item);
    return item;
}

kvUILayoutableMenuItemSprite* kvUI::CreateButton(kvUILayoutableMenu* menu, const std::string& image,
                                                 std::function<void()> function) {
    auto* item = kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim(
        image, [function = std::move(function)](engine::MenuItem*) {
            if (function) function();
        });
    if (item && menu) menu->addChild(item);
    return item;
}

// Returns true when the event is dealt with. Closing a popup by name does not end the routing: the
// same event goes on to the checks below and to the game.
bool kvUI::UICallback(const std::string& event, kvUIType type) {
    if (event == BACK_EVENT && _backInterceptor) {
        // A copy: the interceptor may remove itself while it runs.
        if (std::function<bool()> intercept = _backInterceptor; intercept()) return true;
    }
    if (event.size() <= MAX_POPUP_EVENT_LENGTH) {
        // Splits at the last colon, so a popup name may itself contain one: "a:b:yes" looks for
        // the popup "a:b".
        size_t colon = event.rfind(':');
        if (colon != std::string::npos) {
            kvUIPopup* popup = kvUIPopup::FindOpenedPopupByName(event.substr(0, colon));
            if (popup && popup->closeOnButton) popup->Close(false);
        }
    }
    kvGame* game = kvGame::Get();
    if (event == BACK_EVENT && kvUIPopup::IsAnyPopupOpened()) {
        kvUIPopup* top = kvUIPopup::FindTopMostPopup();
        // A back event while the quit popup is on top counts as a yes and quits.
        if (top->name == QUIT_POPUP) {
            if (game) game->Quit();
            return true;
        }
        // When the top popup does not close on back, the event falls through to the game.
        if (top->backCloses) {
            top->Close(false);
            return true;
        }
    } else if (event == QUIT_YES) {
        if (game) game->Quit();
        return true;
    } else if (event == QUIT_NO) {
        // Nothing is left to do for a no; it is only kept from reaching the game.
        return true;
    }
    return game ? game->UICallback(event, type) : false;
}

kvUIPopup* kvUI::ShowQuitPopup() {
    kvUIPopup* popup = kvUIPopup::Create(QUIT_POPUP);
    kvLoc* loc = kvLoc::Get();
    popup->text = loc ? loc->GetText("quitmessage") : std::string("quitmessage");
    // The answers "yes" and "no" joined to this popup's name give the QUIT_YES and QUIT_NO events
    // that UICallback recognises.
    popup->buttons = kvUIPopupButtons::YesNo;
    return popup->Open();
}

void kvUI::OnResolutionChanged() {
    kvResolutionChangeListener::NotifyAll();
    // The game mode lives below this module and cannot register itself; it hears last.
    if (kvGame* game = kvGame::Get())
        if (kvGameMode* mode = game->GetCurrentGameMode()) mode->OnResolutionChange();
}

float kvUI::GetRefSize() const {
    kvLoc* loc = kvLoc::Get();
    // Without localisation the size is 0, so a caller must not divide by it unchecked.
    return loc ? loc->GetLetterWidth(REF_ICON) : 0;
}
