#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Json {
class Value;
}

namespace engine {
class Node;
}

namespace platform {

struct SceneJsonOptions {
    // The root of the tree drawn into the canvas; its descendants (and itself) get a "box" in its
    // own space, which is canvas pixels. None: no boxes.
    const engine::Node* canvasRoot = nullptr;
    // The displayed text of nodes that show one (labels); empty optional for the others.
    std::function<std::optional<std::string>(const engine::Node&)> textOf;
};

// One object per node: "name", "tag", "type", "visible", "opacity", "z", "text" (labels only),
// "box" [x, y, width, height] (canvas nodes only), "children" (in child order).
Json::Value sceneToJson(const engine::Node& root, const SceneJsonOptions& options);
std::string sceneToJsonText(const engine::Node& root, const SceneJsonOptions& options);

} // namespace platform
