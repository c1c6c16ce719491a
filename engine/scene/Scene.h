#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of a running tree. It sits at the origin with the identity transform, so world
// coordinates are the coordinates of the scene.
class Scene : public Node {
  public:
    static Scene* create();
    static Scene* createWithSize(const Size& size);

  protected:
    Scene() = default;
};

} // namespace engine
