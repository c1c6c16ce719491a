/*
 * Plays a keyframe animation on a node over time: the factory looks the animation up by name and
 * takes its length as the duration, then each update turns progress back into seconds, samples the
 * tracks there and writes the results to the target. The action holds a pointer to the list's
 * entry, not a copy, so that entry must stay loaded while the action runs.
 */
#include "kvlib/data/kvSPLAction.h"

#include "kvlib/data/kvSPLDataList.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

kvSPLAction* kvSPLAction::actionWithFile(const std::string& name, bool reverse, float widthFactor,
                                         float heightFactor, float sizeFactor) {
    kvSPLData* data = kvSPLDataList::Get(name);
    if (!data) engine::log("could not find spl prefix (%s)", name.c_str());
    auto* action = new kvSPLAction();
    action->_data = data;
    action->_reverse = reverse;
    action->_widthFactor = widthFactor;
    action->_heightFactor = heightFactor;
    action->_sizeFactor = sizeFactor;
    float length = data ? data->GetLength() : 0;
    // An animation without keys reports a length of -1, which becomes a duration of 0.
    action->initWithDuration(length > 0 ? length : 0);
    action->autorelease();
    return action;
}

void kvSPLAction::update(float t) {
    engine::Node* node = getTarget();
    if (!node || !_data) return;
    const kvSPLData& data = *_data;
    float length = data.GetLength() > 0 ? data.GetLength() : 0;
    // With a length of 2 s and t = 0.25 this samples at 0.5 s, or at 1.5 s in reverse.
    float time = (_reverse ? 1 - t : t) * length;
    auto valueOr = [&](int track, float fallback) {
        return data.HasKeys(track) ? data._Get(track, time) : fallback;
    };

    if (data.HasKeys(kvSPLData::ANGLE)) node->setRotation(-data._Get(kvSPLData::ANGLE, time));
    if (!data.HasKeys(kvSPLData::SIZE_X) && !data.HasKeys(kvSPLData::SIZE_Y)) {
        node->setScale(valueOr(kvSPLData::SIZE, 1) * _sizeFactor);
    } else {
        node->setScale(valueOr(kvSPLData::SIZE_X, 1) * _sizeFactor, valueOr(kvSPLData::SIZE_Y, 1) * _sizeFactor);
    }
    if (data.HasKeys(kvSPLData::OPACITY)) engine::log("not supported");
    if (data.HasKeys(kvSPLData::VISIBILITY)) node->setVisible(data._Get(kvSPLData::VISIBILITY, time) >= 0.5f);
    if (data.HasKeys(kvSPLData::X) || data.HasKeys(kvSPLData::Y)) {
        // An axis without keys sits at the middle: 0.5 with a width factor of 800 gives x = 400.
        node->setPosition(valueOr(kvSPLData::X, 0.5f) * _widthFactor, valueOr(kvSPLData::Y, 0.5f) * _heightFactor);
    }
}
