/*
 * Merges two sources of touch data into one list of gestures: the touches the view reports as down
 * at each Update, and listener events that catch taps too short for that polling to see. Mouse,
 * scroll and key listeners fill fields that are read during the frame. Update must run before the
 * services that poll gestures, and PostUpdate after them, because it wipes the back flag, the key
 * list and the scroll total. A gesture that ends stays in the list until the next Update.
 */
#include "kvlib/core/kvInput.h"

#include "kvlib/core/kvGraphics.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/EventDispatcher.h"

#include <algorithm>

kvInput* kvInput::_instance = nullptr;
// The source and the sink are static, so they can be set before an instance exists and outlive it.
kvInput::LayerSource kvInput::_layerSource;
kvInput::UIEventSink kvInput::_uiEventSink;

kvInput::kvInput() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvInput::~kvInput() {
    // The listeners' lambdas capture this, so they must be removed before the object goes. Calling
    // Uninstall a second time does nothing, because it resets the pointers.
    Uninstall();
    if (_instance == this) _instance = nullptr;
}

int kvInput::CurrentButtonLayer() {
    return _layerSource ? _layerSource() : 0;
}

void kvInput::Install() {
    engine::EventDispatcher* dispatcher = engine::EventDispatcher::getDefault();

    _mouseListener = engine::EventListenerMouse::create();
    _mouseListener->onMouseMove = [this](engine::EventMouse* event) {
        kvGraphics* graphics = kvGraphics::Get();
        float height = graphics ? graphics->GetFullSize().height : 0;
        // Flips the vertical axis using the full frame height: with a height of 600, a cursor Y of
        // 100 becomes 500.
        _mousePosition = {event->getCursorX(), height - event->getCursorY()};
    };
    // Summed, because several scroll events can arrive within one frame.
    _mouseListener->onMouseScroll = [this](engine::EventMouse* event) { _scrollY += event->getScrollY(); };
    dispatcher->addEventListenerWithFixedPriority(_mouseListener.get(), MOUSE_PRIORITY);

    _keyboardListener = engine::EventListenerKeyboard::create();
    _keyboardListener->onKeyPressed = [this](int keyCode, engine::Event*) {
        if (keyCode == engine::KeyCode::BACK) _backPressed = true;
        _keyEvents.push_back({keyCode, true});
    };
    _keyboardListener->onKeyReleased = [this](int keyCode, engine::Event*) {
        _keyEvents.push_back({keyCode, false});
    };
    dispatcher->addEventListenerWithFixedPriority(_keyboardListener.get(), KEYBOARD_PRIORITY);

    _touchListener = engine::EventListenerTouchAllAtOnce::create();
    _touchListener->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
        std::lock_guard lock(_touchMutex);
        for (engine::Touch* touch : touches)
            _beganIds.push_back(touch->getId());
    };
    _touchListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
        std::lock_guard lock(_touchMutex);
        for (engine::Touch* touch : touches) {
            // Only a touch that also began since the last gesture update is recorded. One that was
            // already polled has its gesture, which ends when its id drops out of the view's list.
            if (std::find(_beganIds.begin(), _beganIds.end(), touch->getId()) != _beganIds.end())
                _endedTouches.push_back({touch->getId(), touch->getLocation()});
        }
    };
    dispatcher->addEventListenerWithFixedPriority(_touchListener.get(), TOUCH_PRIORITY);
}

void kvInput::Uninstall() {
    engine::EventDispatcher* dispatcher = engine::EventDispatcher::getDefault();
    if (_mouseListener) dispatcher->removeEventListener(_mouseListener.get());
    if (_keyboardListener) dispatcher->removeEventListener(_keyboardListener.get());
    if (_touchListener) dispatcher->removeEventListener(_touchListener.get());
    _mouseListener.reset();
    _keyboardListener.reset();
    _touchListener.reset();
}

void kvInput::Update(float dt) {
    _UpdateGestures(dt);
    // Gestures are updated first, so a sink reacting to the back key sees this frame's touches.
    // The flag holds until PostUpdate, so several presses in one frame send a single event.
    if (_backPressed && _uiEventSink) _uiEventSink(BACK_EVENT, kvUITypes::BACK);
}

void kvInput::PostUpdate(float) {
    _backPressed = false;
    _keyEvents.clear();
    _scrollY = 0;
}

kvGesture* kvInput::GetGesture(int index) const {
    if (index < 0 || index >= GetNbGestures()) return nullptr;
    return _gestures[static_cast<size_t>(index)].get();
}

int kvInput::GetNbTouchesDown() const {
    return static_cast<int>(std::count_if(_gestures.begin(), _gestures.end(),
                                          [](const std::unique_ptr<kvGesture>& g) { return !g->IsEnded(); }));
}

kvGesture* kvInput::_FindGesture(int id) const {
    for (const auto& gesture : _gestures)
        if (gesture->GetId() == id) return gesture.get();
    return nullptr;
}

kvGesture* kvInput::_AddGesture(int id) {
    // The gesture is created with the button layer current at the time the touch is first seen.
    _gestures.push_back(std::make_unique<kvGesture>(id, CurrentButtonLayer()));
    return _gestures.back().get();
}

void kvInput::_UpdateGestures(float dt) {
    // Removes the gestures that ended last frame, which pollers have had one frame to notice.
    // Pointers to them dangle from here on. Doing it first also keeps _FindGesture from matching a
    // finished gesture when an id is reused.
    std::erase_if(_gestures, [](const std::unique_ptr<kvGesture>& gesture) { return gesture->IsEnded(); });
    // Must come before new gestures are added, or they would lose their new mark at once.
    for (auto& gesture : _gestures)
        gesture->SetNew(false);

    // Stays empty when there is no view, so the loop below then ends every gesture.
    std::vector<int> downIds;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (view) {
        for (const engine::TouchPoint& touch : view->getAllTouches()) {
            downIds.push_back(touch.id);
            kvGesture* gesture = _FindGesture(touch.id);
            if (!gesture) gesture = _AddGesture(touch.id);
            gesture->AddPosition(touch.location, dt);
        }
    }

    std::vector<kvGesture*> quickTaps;
    {
        std::lock_guard lock(_touchMutex);
        _beganIds.clear();
        for (const EndedTouch& touch : _endedTouches) {
            // Adds without looking for the id, so a tap never merges into another gesture that
            // shares it. For example, id 3 pressed and released between two updates gets its own
            // gesture with one position, ends in this same update and is deleted in the next.
            kvGesture* gesture = _AddGesture(touch.id);
            gesture->AddPosition(touch.location, dt);
            quickTaps.push_back(gesture);
        }
        _endedTouches.clear();
    }

    for (auto& gesture : _gestures)
        if (std::find(downIds.begin(), downIds.end(), gesture->GetId()) == downIds.end())
            gesture->SetEnded(true);
    // A quick tap whose id is already back down (a new touch reusing it) still ends this frame.
    for (kvGesture* gesture : quickTaps)
        gesture->SetEnded(true);
}
