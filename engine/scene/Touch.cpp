/*
 * Builds touches and shifts their locations as the finger moves.
 */
#include "engine/scene/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    auto* touch = new Touch();
    touch->_id = id;
    touch->_location = touch->_previous = touch->_start = location;
    touch->autorelease();
    return touch;
}

void Touch::moveTo(const Vec2& location) {
    // Must precede the overwrite, or getDelta() would return zero.
    _previous = _location;
    _location = location;
}

} // namespace engine
