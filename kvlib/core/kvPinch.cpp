/*
 * Runs a small state machine over the first two gestures: IDLE, STARTED for one update, PINCHING,
 * then ENDED for one update.
 */
#include "kvlib/core/kvPinch.h"

#include "kvlib/core/kvGraphics.h"
#include "kvlib/core/kvInput.h"

void kvPinch::Update() {
    if (_state == ENDED) _state = IDLE;
    kvInput* input = kvInput::Get();
    // Exactly two gestures are needed, so a third finger or a change of layer ends the pinch. A
    // finger just lifted still counts while its ended gesture is in the list.
    if (input && input->GetNbGestures() == 2 && kvInput::CurrentButtonLayer() == _layer) {
        engine::Vec2 p = input->GetGesture(0)->GetLastPosition();
        engine::Vec2 q = input->GetGesture(1)->GetLastPosition();
        engine::Vec2 middle = (p + q) * 0.5f;
        if (_state == IDLE) {
            kvGraphics* graphics = kvGraphics::Get();
            // The area limits only the start; a running pinch may leave it.
            engine::Vec2 viewport = graphics ? graphics->ScreenToViewport(middle) : middle;
            // Edges inclusive, like every other hit test of the engine.
            if (_area.containsPoint(viewport)) {
                _center = _startCenter = middle;
                _distance = _startDistance = (q - p).length();
                _state = STARTED;
            }
        } else {
            _state = PINCHING;
            _center = middle;
            _distance = (q - p).length();
        }
        return;
    }
    if (_state != IDLE) _state = ENDED;
}
