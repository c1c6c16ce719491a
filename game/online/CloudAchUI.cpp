/*
 * Runs the cloud account popup: its buttons send events, and Update polls the cloud back end to
 * show what is possible. Connecting and disconnecting go through a small state machine. UICallback
 * only records the wanted state, and the next Update with the popup open enters it and calls the
 * cloud save. A second popup on top, _subPopup, shows either the wait or an error, never both at
 * once. The button pointers are borrowed from the open popup and are dropped when it closes, so
 * code outside Open must expect them to be null.
 */
#include "game/online/CloudAchUI.h"

#include "game/canvas/PixelRenderer.h"
#include "game/daily/DailyClock.h"
#include "game/online/DailyBoards.h"
#include "game/progress/SaveData.h"

#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/online/kvAchievements.h"
#include "kvlib/online/kvCloudSave.h"
#include "kvlib/online/kvGPG.h"
#include "kvlib/online/kvLeaderboards.h"
#include "kvlib/online/kvOnlineText.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUIPopup.h"
#include "kvlib/ui/kvUIPopupParams.h"

#include "engine/core/Log.h"
#include "engine/render/MenuItemSprite.h"
#include "engine/scene/MenuItem.h"

#include <cmath>

namespace {

constexpr const char* ANALYTICS_EVENT_UI = "ui";
constexpr const char* ANALYTICS_PARAM_ACTION = "action";

engine::MenuItem* AddButton(kvUILayoutableMenu* menu, const std::string& label, const std::string& event) {
    engine::MenuItem* item =
        kvUIPopup::CreateButton(menu, kvOnlineText::Get(label), event, 0, kvUITypes::POPUP);
    // The button may already have been given a parent by CreateButton; adding it to a second one
    // would be an error.
    if (item && !item->getParent()) menu->addChild(item);
    return item;
}

} // namespace

CloudAchUI::CloudAchUI() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

CloudAchUI::~CloudAchUI() {
    if (_instance == this) _instance = nullptr;
}

const char* CloudAchUI::_StateToStr(int32_t state) {
    switch (state) {
    case NONE:
        return "NONE";
    case CONNECTING:
        return "CONNECTING";
    case DISCONNECTING:
        return "DISCONNECTING";
    }
    return "UNKNOWN";
}

// A change has to pass through NONE: connecting cannot turn straight into disconnecting. The
// answer is used for logging only.
bool CloudAchUI::_StateTransitionValid(int32_t from, int32_t to) {
    if (from == NONE) return to == CONNECTING || to == DISCONNECTING;
    if (from == CONNECTING || from == DISCONNECTING) return to == NONE;
    return false;
}

void CloudAchUI::_AddUIEvent(const std::string& name) {
    if (kvAnalyticsReporter* analytics = kvAnalyticsReporter::Get())
        analytics->ReportEvent(ANALYTICS_EVENT_UI, ANALYTICS_PARAM_ACTION, "cloudsaveui_" + name);
}

bool CloudAchUI::IsActive() const {
    return kvCloudSave::Get() && kvCloudSave::Get()->GetInterface();
}

kvUIPopup* CloudAchUI::MainPopup(std::vector<engine::MenuItem*>& connectionButtons,
                                 engine::MenuItem*& saveButton, engine::MenuItem** achievementsButton,
                                 engine::MenuItem** leaderboardsButton, OnlineAccountMenu* online) {
    engine::Node* content = kvNodeUtils::Node("cs_popup_inner");
    kvUILayoutableMenu* menu = kvUILayoutableMenu::create("caui");
    // One layer above the current one, which puts the menu over whatever is active when the popup
    // is built; 1 when there is no selector.
    int layer = kvButtonLayerSelector::Get() ? kvButtonLayerSelector::Get()->GetCurrentLayer() + 1 : 1;
    menu->SetLayer(layer);
    content->addChild(menu);

    connectionButtons.clear();
    if (engine::MenuItem* connect = AddButton(menu, "csconnect", "caui:connect"))
        connectionButtons.push_back(connect);
    if (engine::MenuItem* disconnect = AddButton(menu, "csdisconnect", "caui:disconnect"))
        connectionButtons.push_back(disconnect);
    saveButton = AddButton(menu, "csbuttontocloud", "caui:save");
    // A null pointer from the caller means that the button is not wanted, so it is not created at
    // all.
    if (achievementsButton) *achievementsButton = AddButton(menu, "achievements", "caui:ach");
    if (leaderboardsButton) *leaderboardsButton = AddButton(menu, "leaderboards", "caui:lead");

    engine::Size size;
    if (!connectionButtons.empty()) {
        // Taken before place resizes the buttons. This one size is the measure for every width and
        // row below, so reading it after the layout would change them all.
        auto* sprite = dynamic_cast<engine::MenuItemSprite*>(connectionButtons.front());
        size = sprite && sprite->getNormalImage() ? sprite->getNormalImage()->getContentSize()
                                                  : connectionButtons.front()->getContentSize();
    }
    float w = size.width, h = size.height;
    // The popup sets its node at the panel's left edge: each button is centred on the panel.
    const float panel = kvUIPopupParams().outerWidthV * static_cast<float>(PixelRenderer::CANVAS_WIDTH);
    auto place = [&](engine::MenuItem* item, float y) {
        if (!item) return;
        kvUIPopup::AutoLayoutButton(item, BUTTON_WIDTH_FACTOR * w, -1);
        item->setAnchorPoint({0, 0});
        item->setPosition({std::floor((panel - item->getContentSize().width) / 2), std::floor(y)});
    };
    // Both connection buttons share one spot, as Update shows them for opposite states. With h at
    // 10 this row is at 6, saving at -6, achievements at -18 and leaderboards at -30; a missing
    // button leaves its row empty.
    for (engine::MenuItem* item : connectionButtons)
        place(item, 0.6f * h);
    place(saveButton, -0.6f * h);
    if (achievementsButton) place(*achievementsButton, -0.6f * h - 1.2f * h);
    if (leaderboardsButton) place(*leaderboardsButton, -0.6f * h - 2.4f * h);
    // With the game server: the name and state above the buttons, its own buttons below them.
    if (online && OnlineAccountMenu::IsActive()) {
        // Continues the same spacing: with h at 10 the name and state go at 27, and the extra
        // buttons start at -42 with 12 between rows.
        online->AddTo(content, menu, std::floor(panel / 2), 1.6f * h + 11, -0.6f * h - 3.6f * h, 1.2f * h,
                      place);
    }

    kvUIPopup* popup = kvUIPopup::Create(POPUP_NAME);
    kvCloudSave* cloud = kvCloudSave::Get();
    popup->text = kvOnlineText::Get(cloud ? cloud->GetLocId() : std::string());
    popup->buttons = kvUIPopupButtons::Ok;
    popup->additionalNode = content;
    popup->backCloses = true;
    popup->innerWidthH = 0.5f;
    popup->outerWidthH = 0.6f;
    return popup;
}

void CloudAchUI::Open() {
    if (_popup) engine::log("already a gpg popup?");
    // Drops an error left from earlier, which Update would otherwise show as soon as the popup
    // opens.
    if (kvCloudSave* cloud = kvCloudSave::Get()) cloud->SetLastError("");
    _achievementsButton = nullptr;
    _leaderboardsButton = nullptr;
    kvUIPopup* popup =
        MainPopup(_connectionButtons, _saveButton, kvAchievements::Get() ? &_achievementsButton : nullptr,
                  kvLeaderboards::Get() ? &_leaderboardsButton : nullptr, &_online);
    // Without an account there is nothing to press: say so rather than show an empty menu.
    const kvGPG* connection = kvGPG::Get();
    if (!IsActive() || !connection || connection->GetState() == kvGPGConnectionState::UNKNOWN)
        popup->text += "\n" + kvOnlineText::Get("csnotsupported");
    // The buttons belong to the popup, so each pointer to them is cleared here before Update can
    // use it again. The callback holds this object, which must outlive the popup.
    popup->onClose = [this] {
        _popup = nullptr;
        _saveButton = nullptr;
        _achievementsButton = nullptr;
        _leaderboardsButton = nullptr;
        _connectionButtons.clear();
        _online.Forget();
    };
    _popup = popup->Open();
}

void CloudAchUI::Update(float) {
    kvCloudSave* cloud = kvCloudSave::Get();
    kvCloudSaveInterface* backEnd = cloud ? cloud->GetInterface() : nullptr;
    _online.Update();
    // Without an open popup the state does not advance: a connection under way when the player
    // closes it is picked up again by the first Update after reopening.
    if (!backEnd || !_popup) return;

    if (!backEnd->IsSupported()) {
        // Returns at once, since closing may already have cleared the buttons used below.
        _popup->Close();
        return;
    }
    bool connected = backEnd->IsConnected();
    bool disconnected = backEnd->IsDisconnected();
    if (_state == CONNECTING || _state == DISCONNECTING) {
        // Either settled state ends the wait, so a sign-in that fails and falls back to
        // disconnected does not leave the waiting popup up.
        if (connected || disconnected) {
            _SetState(NONE);
        } else if (!_subPopup) {
            _OpenSub(kvOnlineText::Get("PleaseWait"), kvUIPopupButtons::None, POPUP_NAME);
        }
    }
    // The positions mean connect and disconnect only when both buttons were created; with one
    // missing, index 0 could be either.
    if (_connectionButtons.size() == 2) {
        _connectionButtons[0]->setVisible(disconnected);
        _connectionButtons[1]->setVisible(connected && backEnd->CanDisconnect());
    }
    if (_saveButton) _saveButton->setVisible(connected);
    if (_achievementsButton)
        _achievementsButton->setVisible(kvAchievements::Get() && kvAchievements::Get()->IsConnected());
    if (_leaderboardsButton)
        _leaderboardsButton->setVisible(kvLeaderboards::Get() && kvLeaderboards::Get()->IsConnected());

    if (backEnd->IsSaving()) {
        _SetSaveButtonLabel(kvOnlineText::Get("PleaseWait"));
    } else if (backEnd->IsLoading()) {
        _SetSaveButtonLabel(kvOnlineText::Get("loading"));
    } else if (cloud->IsCloudCopyUnread()) {
        // Uploads wait for the cloud copy to be read: say so rather than seem to save.
        _SetSaveButtonLabel(kvOnlineText::Get("cscloudunread"));
    } else {
        _SetSaveButtonLabel(kvOnlineText::Get("csbuttontocloud"));
    }

    // An error that arrives behind another popup stays stored until that one is gone. The text is
    // copied and cleared before opening, so it is shown once.
    if (!cloud->GetLastError().empty() && !_subPopup) {
        std::string error = cloud->GetLastError();
        cloud->SetLastError("");
        _OpenSub(error, kvUIPopupButtons::Ok, ERROR_POPUP_NAME);
    }
    // Last, so that a state ended above is left in the same frame and a tap received since the
    // last Update is acted on here.
    _UpdateState();
}

bool CloudAchUI::UICallback(const std::string& event) {
    // The account menu gets the first look; the events below are tried only when it does not take
    // the event.
    if (_online.UICallback(event)) return true;
    if (event == "caui:connect") {
        _SetState(CONNECTING);
        _AddUIEvent("connect");
    } else if (event == "caui:disconnect") {
        _SetState(DISCONNECTING);
        _AddUIEvent("disconnect");
    } else if (event == "caui:save") {
        // Writes the save first, then has the cloud copy read again at once, because uploads wait
        // until it has been read.
        if (SaveData::Main) SaveData::Main->SaveGame();
        if (kvCloudSave* cloud = kvCloudSave::Get()) cloud->RetryLoadNow();
        _AddUIEvent("save");
    } else if (event == "caui:ach") {
        if (kvAchievements* achievements = kvAchievements::Get()) achievements->OpenUI();
    } else if (event == "caui:lead") {
        // Today's board: the one a player of the daily level looks for.
        DailyBoards::Use(DailyClock::Today());
        if (kvLeaderboards* leaderboards = kvLeaderboards::Get()) leaderboards->OpenUI(DailyBoards::DAY);
    } else if (event == "caui_error:ok") {
        // Popups from _OpenSub do not close on their buttons, so this event has to do it.
        _CloseSub();
        _AddUIEvent("error_ok");
    } else if (event == "caui_popup:ok") {
        // Only reported; nothing here closes the main popup, whose closeOnButton keeps its
        // default.
        _AddUIEvent("close");
    } else {
        return false;
    }
    return true;
}

void CloudAchUI::_SetState(EState state) {
    // Stored even when the transition is invalid; the check only writes to the log. _UpdateState
    // does the actual work.
    _nextState = state;
    if (!_StateTransitionValid(_state, state))
        engine::log("CloudAchUI invalid state transition: %s -> %s", _StateToStr(_state), _StateToStr(state));
}

// Leaves the old state, then enters the new one. Connect or Disconnect is called once, on entry: a
// tap on connect calls Connect in the next Update, and the one after that either opens the waiting
// popup or, if the connection is settled, returns to NONE.
void CloudAchUI::_UpdateState() {
    if (_nextState == _state) return;
    if (_state == CONNECTING || _state == DISCONNECTING) {
        // Only the waiting popup ends with the transition: a sign-in that failed before it could
        // open leaves its error popup, opened this frame, for the player to read.
        if (_subPopup && _subPopup->name == POPUP_NAME) _CloseSub();
    } else if (_state != NONE) {
        engine::log("Unsupported state end (%s)", _StateToStr(_state));
    }
    kvCloudSave* cloud = kvCloudSave::Get();
    if (_nextState == DISCONNECTING) {
        if (cloud) cloud->Disconnect();
    } else if (_nextState == CONNECTING) {
        if (cloud) cloud->Connect();
    } else if (_nextState != NONE) {
        engine::log("Unsupported state start (%s)", _StateToStr(_nextState));
    }
    _state = _nextState;
}

void CloudAchUI::_OpenSub(const std::string& text, const std::vector<kvUIPopupButtonDef>& buttons,
                          const std::string& name) {
    kvUIPopup* popup = kvUIPopup::Create(name);
    popup->text = text;
    popup->buttons = buttons;
    // Keeps the popup up until _CloseSub or another closing. onClose then clears the pointer,
    // which is what lets Update open the next one.
    popup->closeOnButton = false;
    popup->onClose = [this] { _subPopup = nullptr; };
    _subPopup = popup->Open();
}

void CloudAchUI::_CloseSub() {
    if (_subPopup) _subPopup->Close();
}

void CloudAchUI::_SetSaveButtonLabel(const std::string& text) {
    if (!_saveButton) return;
    // The label is found by its tag on each call; a button whose content is not a kvLabel keeps
    // its text.
    if (auto* label = dynamic_cast<kvLabel*>(_saveButton->getChildByTag(kvUIPopup::BUTTON_CONTENT_TAG)))
        label->setString(text);
}
