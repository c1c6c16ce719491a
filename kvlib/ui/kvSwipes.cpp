/*
 * Keeps the list of swipe panels and shares one gesture among them. Each update serves the dragged
 * panels first; the others get their turn only when no drag is left, and that round ends as soon
 * as one of them starts a drag.
 */
#include "kvlib/ui/kvSwipes.h"

#include "kvlib/core/kvInput.h"
#include "kvlib/ui/kvSwipeBase.h"

#include "engine/core/Log.h"

#include <algorithm>

kvSwipes* kvSwipes::_instance = nullptr;

kvSwipes::kvSwipes() {
    if (_instance) engine::log("already existing kvSwipes singleton");
    _instance = this;
}

kvSwipes::~kvSwipes() {
    if (_instance == this) _instance = nullptr;
}

void kvSwipes::Add(kvSwipeBase* panel) {
    _panels.push_back(panel);
}

void kvSwipes::Remove(kvSwipeBase* panel) {
    std::erase(_panels, panel);
}

bool kvSwipes::Contains(const kvSwipeBase* panel) const {
    return std::find(_panels.begin(), _panels.end(), panel) != _panels.end();
}

const kvGesture* kvSwipes::GetCurrentGesture() const {
    // A source that is set decides alone: its null means no gesture, without falling back to the
    // input service.
    if (_source) return _source();
    kvInput* input = kvInput::Get();
    return input ? input->GetGesture(0) : nullptr;
}

bool kvSwipes::_AnyDragging() const {
    return std::any_of(_panels.begin(), _panels.end(), [](const kvSwipeBase* p) { return p->IsDragging(); });
}

bool kvSwipes::IsAnySwipeActive() const {
    return std::any_of(_panels.begin(), _panels.end(),
                       [](const kvSwipeBase* p) { return p->IsDragging() || p->IsAnySwipeActionRunning(); });
}

void kvSwipes::Update(float dt) {
    // A panel's update may create or destroy panels: walk a copy and skip the departed. The
    // copies keep their capacity from frame to frame, so a steady frame allocates nothing.
    std::vector<kvSwipeBase*>& snapshot = _snapshot;
    std::vector<kvSwipeBase*>& pending = _pending;
    // The working copies are members, so Update must not be called again from within a panel's
    // update; that would refill the list being walked.
    snapshot.assign(_panels.begin(), _panels.end());
    pending.clear();
    for (kvSwipeBase* panel : snapshot) {
        if (!Contains(panel)) continue;
        if (panel->IsDragging())
            panel->Update(dt);
        else if (panel->GetState() == SWIPE_LAUNCHED || panel->GetState() == SWIPE_OFF)
            pending.push_back(panel);
    }
    // Checked after the first pass, so a drag that has just ended no longer holds back the others.
    if (_AnyDragging()) return;
    for (kvSwipeBase* panel : pending) {
        if (!Contains(panel)) continue;
        panel->Update(dt);
        // The panel may have been destroyed by its own update, so it is looked up again before its
        // state is read.
        if (Contains(panel) && panel->IsDragging()) break;
    }
}
