#pragma once

#include "kvlib/data/kvSPLData.h"

#include "engine/scene/ActionInterval.h"

#include <string>

// Plays a loaded keyframe animation on a node: rotation, scale, visibility and position (as
// fractions of a given width and height).
class kvSPLAction : public engine::ActionInterval {
  public:
    // Lasts the animation's length. An unknown name gives an action that does nothing (logged).
    static kvSPLAction* actionWithFile(const std::string& name, bool reverse = false, float widthFactor = 1,
                                       float heightFactor = 1, float sizeFactor = 1);

    void update(float t) override;

    const kvSPLData* GetData() const { return _data; }

  private:
    kvSPLAction() = default;

    const kvSPLData* _data = nullptr;
    bool _reverse = false;
    float _widthFactor = 1;
    float _heightFactor = 1;
    float _sizeFactor = 1;
};
