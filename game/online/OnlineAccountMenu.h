#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/EventListener.h"

#include <functional>
#include <string>

namespace engine {
class MenuItem;
class Node;
} // namespace engine
class kvLabel;
class kvUILayoutableMenu;
class kvUIPopup;

// What the account menu adds with the game server: the player's generated name with a button that
// draws a new one, "Link another device" (a code for a second device, shown while it lives),
// "Enter a code" (typed with the keys, or picked letter by letter with the on-screen buttons), the
// analytics setting (on by default) and the state: online, offline with the count of writes waiting, or not
// connected. Nothing without the server's account (kvOnlineAccount).
class OnlineAccountMenu {
  public:
    static constexpr const char* NAME_LABEL = "online_name";
    static constexpr const char* STATE_LABEL = "online_state";
    static constexpr const char* CODE_POPUP = "cauicode";
    static constexpr const char* SHOWN_CODE_POPUP = "cauilink";
    static constexpr size_t CODE_LENGTH = 8;
    // The letters a code is made of, in the order the on-screen buttons step through them.
    static constexpr const char* CODE_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    static bool IsActive();
    // The state line as the menu shows it.
    static std::string StateText();

    // Adds the name and state lines centred on `centre` from `top` down, and the three buttons,
    // one `step` apart from `y` downwards; returns the y below them. Nothing without the account.
    float AddTo(engine::Node* content, kvUILayoutableMenu* menu, float centre, float top, float y, float step,
                const std::function<void(engine::MenuItem*, float)>& place);
    void Forget();
    ~OnlineAccountMenu();
    void Update();
    // True for the events it handles ("caui:name", "caui:link", "caui:code", "cauientry:...").
    bool UICallback(const std::string& event);

    const std::string& GetTyped() const { return _typed; }

  private:
    void _OpenCodeEntry();
    void _RefreshCodeEntry();
    void _ShowMessage(const std::string& text);
    void _Key(int code);
    void _RefreshStats();
    void _StopTyping();

    float _centre = 0;
    kvLabel* _name = nullptr;
    kvLabel* _state = nullptr;
    kvUIPopup* _codePopup = nullptr;
    // The keys typed while the code entry is open; its own listener, as the frame's key list is
    // read by the services before the menu's update.
    engine::RefPtr<engine::EventListenerKeyboard> _keys;
    kvLabel* _code = nullptr;
    engine::MenuItem* _add = nullptr;
    engine::MenuItem* _stats = nullptr;
    std::string _typed;
    size_t _letter = 0;
    bool _busy = false;
};
