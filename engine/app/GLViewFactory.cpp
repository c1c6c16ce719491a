/*
 * Holds one replaceable function in a local static, built on first use, so registering during
 * static initialisation works.
 */
#include "engine/app/GLViewFactory.h"

namespace engine {

namespace {
GLViewFactory& factory() {
    static GLViewFactory f;
    return f;
}
} // namespace

void setGLViewFactory(GLViewFactory f) { factory() = std::move(f); }

GLView* createGLView(const std::string& name, Size frameSize) {
    return factory() ? factory()(name, frameSize) : nullptr;
}

} // namespace engine
