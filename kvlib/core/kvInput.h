#pragma once

#include "kvlib/core/kvGesture.h"
#include "kvlib/core/kvManager.h"
#include "kvlib/core/kvUIType.h"

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {
class EventListenerMouse;
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
} // namespace engine

// Turns touch, key and mouse events into a per-frame picture that other services poll: one
// gesture per finger, and the back key as the UI event "kvgame:back".
//
// The button layers and the UI event routing live above this module; they plug in through
// SetLayerSource and SetUIEventSink.
class kvInput : public kvManager {
  public:
    static constexpr const char* BACK_EVENT = "kvgame:back";
    static constexpr int MOUSE_PRIORITY = -1;
    static constexpr int KEYBOARD_PRIORITY = -1;
    // Ahead of every other touch listener.
    static constexpr int TOUCH_PRIORITY = -100000;

    using LayerSource = std::function<int()>;
    using UIEventSink = std::function<bool(const std::string& event, kvUIType type)>;

    static kvInput* Get() { return _instance; }

    kvInput();
    ~kvInput() override;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;
    void PostUpdate(float dt) override;

    // The gesture at that place in the list (0 the oldest), or null.
    kvGesture* GetGesture(int index) const;
    int GetNbGestures() const { return static_cast<int>(_gestures.size()); }
    // Gestures whose finger is still on the screen (the ones not ended this frame).
    int GetNbTouchesDown() const;
    engine::Vec2 GetMousePosition() const { return _mousePosition; }
    bool IsBackPressed() const { return _backPressed; }

    // Keys pressed and released since the last frame, in order (the back key among them); read in
    // an Update, cleared after the frame.
    struct KeyEvent {
        int code = 0;
        bool pressed = false;
    };
    const std::vector<KeyEvent>& GetKeyEvents() const { return _keyEvents; }
    // Mouse wheel notches since the last frame, positive away from the player.
    float GetScrollY() const { return _scrollY; }

    // The current button layer; 0 when no source is set.
    static int CurrentButtonLayer();
    static void SetLayerSource(LayerSource source) { _layerSource = std::move(source); }
    static void SetUIEventSink(UIEventSink sink) { _uiEventSink = std::move(sink); }

  private:
    void _UpdateGestures(float dt);
    kvGesture* _FindGesture(int id) const;
    kvGesture* _AddGesture(int id);

    struct EndedTouch {
        int id = 0;
        engine::Vec2 location;
    };

    static kvInput* _instance;
    static LayerSource _layerSource;
    static UIEventSink _uiEventSink;

    // Owned one by one so that pointers handed out stay valid until the gesture is deleted.
    std::vector<std::unique_ptr<kvGesture>> _gestures;
    std::mutex _touchMutex;
    std::vector<int> _beganIds;            // guarded by _touchMutex
    std::vector<EndedTouch> _endedTouches; // guarded by _touchMutex
    engine::Vec2 _mousePosition;
    engine::RefPtr<engine::EventListenerMouse> _mouseListener;
    engine::RefPtr<engine::EventListenerKeyboard> _keyboardListener;
    engine::RefPtr<engine::EventListenerTouchAllAtOnce> _touchListener;
    bool _backPressed = false;
    std::vector<KeyEvent> _keyEvents;
    float _scrollY = 0;
};
