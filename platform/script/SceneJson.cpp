/*
 * Turns a node tree into JSON by recursion, for reading by people and for finding nodes by name.
 * Boxes begin at the canvas root: from there down, each call receives the transform from its
 * node's space to the root's, built up one level at a time.
 */
#include "platform/script/SceneJson.h"

#include "engine/scene/Node.h"

#include <json/json.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace platform {

namespace {

// Boxes of snapped nodes are whole numbers; drop float noise so the files read well.
double tidy(float v) {
    // Keeps four decimals: 10.00004 becomes 10.
    double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r; // no "-0"
}

// `inCanvas` says whether an ancestor is the canvas root. Until the root is reached, `toCanvas` is
// unused.
Json::Value nodeToJson(const engine::Node& node, const SceneJsonOptions& options, bool inCanvas,
                       const engine::AffineTransform& toCanvas) {
    Json::Value out(Json::objectValue);
    out["name"] = node.getName();
    out["tag"] = node.getTag();
    out["type"] = node.getClassName();
    out["visible"] = node.isVisible();
    out["opacity"] = static_cast<int>(node.getOpacity());
    out["z"] = node.getLocalZOrder();
    if (options.textOf) {
        if (std::optional<std::string> text = options.textOf(node)) out["text"] = *text;
    }

    // toCanvas maps this node's local space to the canvas root's space.
    bool isRoot = &node == options.canvasRoot;
    // The root counts as inside its own canvas, so it gets a box too, through the default
    // transform handed down to it.
    bool childrenInCanvas = inCanvas || isRoot;
    if (childrenInCanvas) {
        const engine::Size& size = node.getContentSize();
        engine::Rect box = toCanvas.applyToRect(engine::Rect(0, 0, size.width, size.height));
        Json::Value b(Json::arrayValue);
        b.append(tidy(box.origin.x));
        b.append(tidy(box.origin.y));
        b.append(tidy(box.size.width));
        b.append(tidy(box.size.height));
        out["box"] = b;
    }

    Json::Value children(Json::arrayValue);
    for (const engine::Node* child : node.getChildren()) {
        // The child's own transform comes first, then the parent's way to the canvas; the other
        // order would misplace children of scaled or rotated parents. Above the root the default
        // is passed on, so the root's own placement in the scene does not enter the boxes.
        engine::AffineTransform childToCanvas =
            childrenInCanvas ? child->getNodeToParentTransform().then(toCanvas) : engine::AffineTransform{};
        children.append(nodeToJson(*child, options, childrenInCanvas, childToCanvas));
    }
    out["children"] = children;
    return out;
}

} // namespace

Json::Value sceneToJson(const engine::Node& root, const SceneJsonOptions& options) {
    return nodeToJson(root, options, false, engine::AffineTransform{});
}

std::string sceneToJsonText(const engine::Node& root, const SceneJsonOptions& options) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    // With the "decimal" type the precision counts digits after the point, matching the rounding
    // in tidy.
    builder["precision"] = 4;
    builder["precisionType"] = "decimal";
    return Json::writeString(builder, sceneToJson(root, options)) + "\n";
}

} // namespace platform
