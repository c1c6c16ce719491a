#pragma once

#include "engine/core/Geometry.h"

#include <functional>
#include <string>

namespace engine {

class GLView;

// The platform registers how views are made, so the application can ask for one by name when the
// director has none. The platform keeps ownership of what it creates.
using GLViewFactory = std::function<GLView*(const std::string& name, Size frameSize)>;
void setGLViewFactory(GLViewFactory factory);
// Null when no factory is registered.
GLView* createGLView(const std::string& name, Size frameSize);

} // namespace engine
