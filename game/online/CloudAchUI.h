#pragma once

#include "game/online/OnlineAccountMenu.h"

#include "kvlib/ui/kvUIPopupButtons.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class MenuItem;
}
class kvUIPopup;

// The popup menu of the game-services account: sign in or out, save to the cloud now, open the
// achievements and leaderboards screens. While open it follows the connection every frame, shows
// a waiting popup during a sign-in or sign-out and the cloud save's last error in an error popup.
// The settings popup opens it; closed, Update and UICallback do nothing useful.
class CloudAchUI {
  public:
    // The application's menu, for the screens that open it; the newest one wins.
    static CloudAchUI* Get() { return _instance; }
    CloudAchUI();
    ~CloudAchUI();
    CloudAchUI(const CloudAchUI&) = delete;
    CloudAchUI& operator=(const CloudAchUI&) = delete;

    enum EState : int32_t { NONE = 0, CONNECTING = 1, DISCONNECTING = 2 };

    static constexpr float BUTTON_WIDTH_FACTOR = 7.3f;
    static constexpr const char* POPUP_NAME = "caui_popup";
    static constexpr const char* ERROR_POPUP_NAME = "caui_error";

    static const char* _StateToStr(int32_t state);
    static bool _StateTransitionValid(int32_t from, int32_t to);

    void Open();
    // Not opened yet. The slots are filled only when given.
    static kvUIPopup* MainPopup(std::vector<engine::MenuItem*>& connectionButtons,
                                engine::MenuItem*& saveButton, engine::MenuItem** achievementsButton,
                                engine::MenuItem** leaderboardsButton, OnlineAccountMenu* online = nullptr);
    OnlineAccountMenu& GetOnlineMenu() { return _online; }
    void Update(float dt);
    // True for every "caui" event.
    bool UICallback(const std::string& event);
    bool IsActive() const;

    void _SetState(EState state);
    void _UpdateState();
    void _OpenSub(const std::string& text, const std::vector<kvUIPopupButtonDef>& buttons,
                  const std::string& name);
    void _CloseSub();
    void _SetSaveButtonLabel(const std::string& text);

    EState GetState() const { return _state; }
    EState GetNextState() const { return _nextState; }
    kvUIPopup* GetPopup() const { return _popup; }
    kvUIPopup* GetSubPopup() const { return _subPopup; }
    engine::MenuItem* GetSaveButton() const { return _saveButton; }
    engine::MenuItem* GetAchievementsButton() const { return _achievementsButton; }
    engine::MenuItem* GetLeaderboardsButton() const { return _leaderboardsButton; }
    const std::vector<engine::MenuItem*>& GetConnectionButtons() const { return _connectionButtons; }

  private:
    static void _AddUIEvent(const std::string& name);

    static inline CloudAchUI* _instance = nullptr;

    EState _state = NONE;
    EState _nextState = NONE;
    kvUIPopup* _popup = nullptr;
    kvUIPopup* _subPopup = nullptr;
    engine::MenuItem* _saveButton = nullptr;
    engine::MenuItem* _achievementsButton = nullptr;
    engine::MenuItem* _leaderboardsButton = nullptr;
    std::vector<engine::MenuItem*> _connectionButtons;
    OnlineAccountMenu _online;
};
