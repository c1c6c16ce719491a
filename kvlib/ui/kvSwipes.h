#pragma once

#include "kvlib/core/kvManager.h"

#include <functional>
#include <vector>

class kvSwipeBase;
class kvGesture;

// Updates every swipe panel each frame, at most one being dragged at a time, and tells whether
// any is busy so that a drag does not also press a button.
class kvSwipes : public kvManager {
  public:
    // The gesture panels follow: the current touch gesture, or null when none is in progress.
    using GestureSource = std::function<const kvGesture*()>;

    static kvSwipes* Get() { return _instance; }

    kvSwipes();
    ~kvSwipes() override;

    void Update(float dt) override;

    void Add(kvSwipeBase* panel);
    // Removes every entry of the panel.
    void Remove(kvSwipeBase* panel);
    bool Contains(const kvSwipeBase* panel) const;
    // A panel being dragged or a panel's node running an action.
    bool IsAnySwipeActive() const;
    const std::vector<kvSwipeBase*>& GetPanels() const { return _panels; }

    // By default the input service's first gesture; the canvas replaces it with its own copy in
    // canvas pixels.
    void SetGestureSource(GestureSource source) { _source = std::move(source); }
    const kvGesture* GetCurrentGesture() const;

  private:
    bool _AnyDragging() const;

    static kvSwipes* _instance;
    std::vector<kvSwipeBase*> _panels;
    std::vector<kvSwipeBase*> _snapshot; // Update's working copies
    std::vector<kvSwipeBase*> _pending;
    GestureSource _source;
};
