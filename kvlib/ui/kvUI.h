#pragma once

#include "kvlib/core/kvManager.h"
#include "kvlib/core/kvUIType.h"

#include <functional>
#include <string>

namespace engine {
class Node;
}
class kvUILayoutableMenu;
class kvUILayoutableMenuItemSprite;
class kvUIPopup;

// Builds menus and buttons, routes every UI event (a button's message or a popup's
// "name:message") through the popups to the application, shows the quit popup and tells every
// resolution-change listener when the screen changes.
class kvUI : public kvManager {
  public:
    static constexpr const char* BACK_EVENT = "kvgame:back";
    static constexpr const char* QUIT_POPUP = "quit_popup";
    static constexpr const char* QUIT_YES = "quit_popup:yes";
    static constexpr const char* QUIT_NO = "quit_popup:no";
    // Longer events never close a popup by name.
    static constexpr size_t MAX_POPUP_EVENT_LENGTH = 63;
    // The font's reference icon.
    static constexpr uint32_t REF_ICON = 128;

    static kvUI* Get() { return _instance; }

    kvUI();
    ~kvUI() override;

    // Hooks into the services around it: the back key, the screen metrics and the localisation.
    void Install() override;
    void Uninstall() override;

    // Fills the standard popup answer sets with the current language's labels.
    void SetupButtonsDef();
    kvUILayoutableMenu* CreateMenu(engine::Node* parent, const std::string& name);
    // A button made by the button image rule, sending the message when activated.
    kvUILayoutableMenuItemSprite* CreateButton(kvUILayoutableMenu* menu, const std::string& image,
                                               const std::string& message, kvUIType type);
    kvUILayoutableMenuItemSprite* CreateButton(kvUILayoutableMenu* menu, const std::string& image,
                                               std::function<void()> function);
    bool UICallback(const std::string& event, kvUIType type);
    // Something drawn over everything (the desktop's interstitial) may take the back key before
    // the popups and the game: while set, a back event goes to it first, and is done with when it
    // answers true.
    void SetBackInterceptor(std::function<bool()> interceptor) { _backInterceptor = std::move(interceptor); }
    bool HasBackInterceptor() const { return static_cast<bool>(_backInterceptor); }
    kvUIPopup* ShowQuitPopup();
    void OnResolutionChanged();
    float GetRefSize() const;

  private:
    static kvUI* _instance;
    std::function<bool()> _backInterceptor;
};
