/*
 * Adds the server account's lines and buttons to a menu built elsewhere, and runs the popup in
 * which a link code is entered. AddTo creates the nodes, Update keeps their texts current, and
 * UICallback receives the button events by name. Typed keys and on-screen buttons edit the same
 * _typed string, and both confirm through "cauientry:ok". Node pointers are raw, so Forget and the
 * popup's onClose clear them. Requests to the account answer through callbacks that hold this
 * object, and _busy keeps a new name and a code entry from running at once.
 */
#include "game/online/OnlineAccountMenu.h"

#include "game/canvas/PixelRenderer.h"
#include "game/progress/SaveData.h"

#include "kvlib/core/kvInput.h"
#include "kvlib/online/kvOnlineAccount.h"
#include "kvlib/online/kvOnlineText.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUIPopup.h"
#include "kvlib/ui/kvUIPopupButtons.h"
#include "kvlib/ui/kvUIPopupParams.h"

#include "engine/core/Log.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/MenuItem.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Anchored at its lower left corner on whole pixels. The label starts empty at x; whoever sets its
// text later shifts it left by half its width to centre it.
kvLabel* Line(engine::Node* content, const char* name, float x, float y) {
    kvLabel* label = kvLabel::create("");
    if (!label) return nullptr;
    label->setName(name);
    label->setAnchorPoint({0, 0});
    label->setPosition({std::floor(x), std::floor(y)});
    content->addChild(label);
    return label;
}

// Depth first, so a button's caption is found however deeply it is nested; null if there is none.
kvLabel* FirstLabel(engine::Node* node) {
    if (auto* label = dynamic_cast<kvLabel*>(node)) return label;
    for (engine::Node* child : node->getChildren())
        if (kvLabel* label = FirstLabel(child)) return label;
    return nullptr;
}

// Replaces the first "%d" only; a translation without one is shown unchanged.
std::string Formatted(const std::string& id, size_t count) {
    std::string text = kvOnlineText::Get(id);
    if (size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

} // namespace

bool OnlineAccountMenu::IsActive() {
    return kvOnlineAccount::Get() != nullptr;
}

std::string OnlineAccountMenu::StateText() {
    kvOnlineAccount* account = kvOnlineAccount::Get();
    if (!account) return "";
    switch (account->GetStatus()) {
    case kvOnlineAccount::Status::ONLINE:
        return kvOnlineText::Get("online_state_online");
    case kvOnlineAccount::Status::OFFLINE:
        return Formatted("online_state_offline", account->Waiting());
    case kvOnlineAccount::Status::CONNECTING:
        return kvOnlineText::Get("online_state_connecting");
    case kvOnlineAccount::Status::NOT_CONNECTED:
        break;
    }
    return kvOnlineText::Get("online_state_none");
}

float OnlineAccountMenu::AddTo(engine::Node* content, kvUILayoutableMenu* menu, float centre, float top,
                               float y, float step,
                               const std::function<void(engine::MenuItem*, float)>& place) {
    // Comes before the account check, so pointers from an earlier menu are dropped even when
    // nothing is added.
    Forget();
    if (!IsActive()) return y;
    _centre = centre;
    _name = Line(content, NAME_LABEL, centre, top);
    _state = Line(content, STATE_LABEL, centre, top - 9);
    if (_state) _state->setColor({160, 160, 200});
    for (const auto& [label, event] :
         {std::pair{"online_new_name", "caui:name"}, std::pair{"online_link", "caui:link"},
          std::pair{"online_enter_code", "caui:code"}, std::pair{"online_stats_on", "caui:stats"}}) {
        engine::MenuItem* item =
            kvUIPopup::CreateButton(menu, kvOnlineText::Get(label), event, 0, kvUITypes::POPUP);
        if (!item) continue;
        // Skips the five characters of "caui:", so the item for "caui:link" is named "link".
        item->setName(event + 5);
        // The item may already have a parent after CreateButton, and a node must not be added
        // twice.
        if (!item->getParent()) menu->addChild(item);
        if (std::string(event) == "caui:stats") {
            _stats = item;
            _RefreshStats();
        }
        place(item, y);
        // Reached only for a created button, so a failed one leaves no gap. With y 100 and step
        // 15, four buttons end at 40.
        y -= step;
    }
    Update();
    return y;
}

void OnlineAccountMenu::_RefreshStats() {
    kvLabel* label = _stats ? FirstLabel(_stats) : nullptr;
    if (!label) return;
    // Without a save record the setting reads as on.
    const bool on = !SaveData::Main || SaveData::Main->Analytics;
    label->setString(kvOnlineText::Get(on ? "online_stats_on" : "online_stats_off"));
}

// The nodes belong to the scene, not to this object. Call this when the menu goes away, or Update
// would use labels that no longer exist.
void OnlineAccountMenu::Forget() {
    _stats = nullptr;
    _name = nullptr;
    _state = nullptr;
}

void OnlineAccountMenu::Update() {
    kvOnlineAccount* account = kvOnlineAccount::Get();
    // Only while the menu shows its lines.
    if (!account || (!_name && !_state)) return;
    auto show = [this](kvLabel* label, const std::string& text) {
        // An unchanged text costs no new layout when Update runs often.
        if (!label || label->getString() == text) return;
        label->setString(text);
        // After setString, because the width depends on the new text.
        label->setPositionX(std::floor(_centre - label->getContentSize().width / 2));
    };
    show(_name, account->GetName());
    show(_state, StateText());
}

void OnlineAccountMenu::_ShowMessage(const std::string& text) {
    kvUIPopup* popup = kvUIPopup::Create(SHOWN_CODE_POPUP);
    popup->text = text;
    popup->buttons = kvUIPopupButtons::Ok;
    popup->backCloses = true;
    popup->Open();
}

void OnlineAccountMenu::_OpenCodeEntry() {
    _typed.clear();
    _letter = 0;
    const float panel = kvUIPopupParams().outerWidthV * static_cast<float>(PixelRenderer::CANVAS_WIDTH);
    _centre = std::floor(panel / 2);
    engine::Node* content = kvNodeUtils::Node("code_inner");
    _code = Line(content, "code", _centre, 14);
    kvUILayoutableMenu* menu = kvUILayoutableMenu::create("cauientry");
    // One layer above the current one, or layer 1 when there is no selector.
    int layer = kvButtonLayerSelector::Get() ? kvButtonLayerSelector::Get()->GetCurrentLayer() + 1 : 1;
    menu->SetLayer(layer);
    content->addChild(menu);
    // The on-screen way: step to a letter and add it; the keys type directly.
    struct Button {
        std::string label;
        const char* event;
        int row;
    };
    // The last value is the row, an index into rows below.
    const Button buttons[] = {{"<", "cauientry:prev", 0},
                              {">", "cauientry:next", 0},
                              {"+ W", "cauientry:add", 1},
                              {kvOnlineText::Get("online_code_delete"), "cauientry:del", 1},
                              {kvOnlineText::Get("online_code_join"), "cauientry:ok", 2}};
    std::vector<engine::MenuItem*> rows[3];
    for (const Button& button : buttons) {
        engine::MenuItem* item =
            kvUIPopup::CreateButton(menu, button.label, button.event, 0, kvUITypes::POPUP);
        if (!item) continue;
        item->setName(button.event);
        if (!item->getParent()) menu->addChild(item);
        if (std::string(button.event) == "cauientry:add") _add = item;
        kvUIPopup::AutoLayoutButton(item, -1, -1);
        item->setAnchorPoint({0, 0});
        rows[button.row].push_back(item);
    }
    for (int row = 0; row < 3; ++row) {
        float width = 0;
        for (engine::MenuItem* item : rows[row])
            width += item->getContentSize().width + 2;
        // Centres the row, counting a gap of 2 after each button. Widths 20 and 30 make 54, so
        // around a centre of 100 the buttons start at 73 and 95.
        float x = std::floor(_centre - width / 2);
        for (engine::MenuItem* item : rows[row]) {
            item->setPosition({x, -4.0f - 15.0f * static_cast<float>(row)});
            x += item->getContentSize().width + 2;
        }
    }
    kvUIPopup* popup = kvUIPopup::Create(CODE_POPUP);
    popup->text = kvOnlineText::Get("online_enter_code");
    popup->buttons = kvUIPopupButtons::Ok;
    popup->additionalNode = content;
    popup->backCloses = true;
    // Clears what pointed into the popup and stops the key listener, so later events and answers
    // find null instead of closed nodes.
    popup->onClose = [this] {
        _codePopup = nullptr;
        _code = nullptr;
        _add = nullptr;
        _StopTyping();
    };
    // Filled before the popup measures its content.
    _RefreshCodeEntry();
    _codePopup = popup->Open();
    // Removes a listener left from an earlier entry, so no more than one is registered and a key
    // is not typed twice.
    _StopTyping();
    _keys = engine::RefPtr<engine::EventListenerKeyboard>(engine::EventListenerKeyboard::create());
    _keys->onKeyPressed = [this](int code, engine::Event*) { _Key(code); };
    engine::EventDispatcher::getDefault()->addEventListenerWithFixedPriority(_keys.get(),
                                                                             kvInput::KEYBOARD_PRIORITY);
}

// Pads the typed part with underscores to the full length, so "AB" is shown as "AB______", and
// puts the selected letter on the add button.
void OnlineAccountMenu::_RefreshCodeEntry() {
    std::string shown = _typed;
    while (shown.size() < CODE_LENGTH)
        shown += '_';
    auto show = [this](kvLabel* label, const std::string& text) {
        if (!label) return;
        label->setString(text);
        label->setPositionX(std::floor(_centre - label->getContentSize().width / 2));
    };
    show(_code, shown);
    if (kvLabel* label = _add ? FirstLabel(_add) : nullptr)
        label->setString(std::string("+ ") + CODE_LETTERS[_letter]);
}

// Letter and digit codes are compared with their characters and stored unchanged. Further keys are
// ignored once the code is full, and Enter counts only then.
void OnlineAccountMenu::_Key(int code) {
    const bool letter = code >= 'A' && code <= 'Z';
    const bool digit = code >= '0' && code <= '9';
    if ((letter || digit) && _typed.size() < CODE_LENGTH) {
        _typed += static_cast<char>(code);
        _RefreshCodeEntry();
    } else if (code == engine::KeyCode::ENTER && _typed.size() == CODE_LENGTH) {
        UICallback("cauientry:ok");
    }
}

// Unregisters the listener before releasing it; harmless when none is set, so it can be called
// repeatedly.
void OnlineAccountMenu::_StopTyping() {
    if (_keys) engine::EventDispatcher::getDefault()->removeEventListener(_keys.get());
    _keys.reset();
}

// The listener's callback holds this object, so it must not stay registered after it.
OnlineAccountMenu::~OnlineAccountMenu() {
    _StopTyping();
}

bool OnlineAccountMenu::UICallback(const std::string& event) {
    kvOnlineAccount* account = kvOnlineAccount::Get();
    if (!account) return false;
    const size_t letters = std::strlen(CODE_LETTERS);
    if (event == "caui:name") {
        if (!_busy) {
            // Set before the call, so that an answer arriving at once still leaves it false.
            _busy = true;
            account->DrawNewName([this](bool) { _busy = false; });
        }
    } else if (event == "caui:link") {
        account->MakeLinkCode([this](std::string code) {
            _ShowMessage(code.empty() ? kvOnlineText::Get("online_code_none")
                                      : kvOnlineText::Get("online_code_heading") + "\n" + code);
        });
    } else if (event == "caui:stats") {
        if (SaveData* save = SaveData::Main) {
            save->Analytics = !save->Analytics;
            // Saved at once, so the choice does not wait for the next regular save.
            save->SaveGame();
        }
        _RefreshStats();
    } else if (event == "caui:code") {
        _OpenCodeEntry();
    } else if (event == std::string(CODE_POPUP) + ":ok" || event == std::string(SHOWN_CODE_POPUP) + ":ok") {
        // The popups' own OK: they close themselves.
    } else if (event == "cauientry:prev") {
        // Adding the length first keeps the unsigned index from wrapping below zero: from 0 it
        // goes to 35, the last of 36 characters.
        _letter = (_letter + letters - 1) % letters;
        _RefreshCodeEntry();
    } else if (event == "cauientry:next") {
        _letter = (_letter + 1) % letters;
        _RefreshCodeEntry();
    } else if (event == "cauientry:add") {
        if (_typed.size() < CODE_LENGTH) _typed += CODE_LETTERS[_letter];
        _RefreshCodeEntry();
    } else if (event == "cauientry:del") {
        if (!_typed.empty()) _typed.pop_back();
        _RefreshCodeEntry();
    } else if (event == "cauientry:ok") {
        // A short code or a pending request makes the press do nothing, but the event still counts
        // as handled.
        if (_typed.size() != CODE_LENGTH || _busy) return true;
        _busy = true;
        account->EnterLinkCode(_typed, [this](bool joined) {
            _busy = false;
            // The player may have closed the entry while the request ran; onClose has then set
            // this to null, and only the message is shown.
            if (_codePopup) _codePopup->Close();
            _ShowMessage(kvOnlineText::Get(joined ? "online_code_joined" : "online_code_refused"));
        });
    } else {
        return false;
    }
    return true;
}
