#pragma once

#include <optional>
#include <string>

namespace Json {
class Value;
}

namespace platform {

struct CanvasPoint {
    float x = 0, y = 0;
};

// The centre, in canvas pixels rounded to halves, of the topmost shown node of a `scene` dump whose
// path of names ends with `what` ("menu_btn/settings"), or else of the topmost shown node under
// one; `what` may end with a quoted text ("levels/button \"12\"") that the node must read. Shown:
// the node and all above it visible and not transparent, with a box whose centre lies on the
// canvas. The same reading as scripts/scene-node, so a script names its buttons as that script does.
std::optional<CanvasPoint> findShownNode(const Json::Value& scene, const std::string& what);

} // namespace platform
