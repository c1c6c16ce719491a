/*
 * Builds scenes as autoreleased objects, so a caller that keeps one must retain it.
 */
#include "engine/scene/Scene.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->autorelease();
    return scene;
}

Scene* Scene::createWithSize(const Size& size) {
    Scene* scene = create();
    scene->setContentSize(size);
    return scene;
}

} // namespace engine
