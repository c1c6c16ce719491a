/*
 * Finds the point to tap for a node named in a script. The wanted name is split into a path and an
 * optional text, the shown nodes below the canvas root are flattened into a list in tree order,
 * and the last match in that list wins as the topmost.
 */
#include "platform/script/SceneFind.h"

#include <json/json.h>

#include <cmath>
#include <vector>

namespace platform {

namespace {

// The game's canvas, as scripts address it.
constexpr double CANVAS_WIDTH = 128, CANVAS_HEIGHT = 192;

struct Shown {
    std::string path;
    float x, y;
    std::string text;
    bool hasText;
};

// Adds a node before its children. A hidden or fully transparent node ends the walk there, so its
// whole subtree is left out.
void walk(const Json::Value& node, const std::string& above, std::vector<Shown>& out) {
    if (!node["visible"].asBool() || node["opacity"].asInt() <= 0) return;
    const std::string path = above + "/" + node["name"].asString();
    const Json::Value& box = node["box"];
    // A node without a box is not listed, but its children are still walked and carry its name in
    // their paths.
    if (box.isArray() && box.size() == 4) {
        const double w = box[2].asDouble(), h = box[3].asDouble();
        const double cx = box[0].asDouble() + w / 2, cy = box[1].asDouble() + h / 2;
        // The centre decides, not the overlap: a box at x 120 with width 20 has its centre at 130
        // and is dropped, though part of it is on the canvas. One zero dimension is allowed, two
        // are not.
        if (cx >= 0 && cx < CANVAS_WIDTH && cy >= 0 && cy < CANVAS_HEIGHT && (w > 0 || h > 0))
            out.push_back({path, static_cast<float>(cx), static_cast<float>(cy), node["text"].asString(),
                           node.isMember("text")});
    }
    for (const Json::Value& child : node["children"])
        walk(child, path, out);
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Rounds to the nearest half, ties upward: 10.2 gives 10, 10.25 gives 10.5.
float half(float v) {
    return std::floor(v * 2 + 0.5f) / 2;
}

} // namespace

std::optional<CanvasPoint> findShownNode(const Json::Value& scene, const std::string& what) {
    std::string path = what;
    std::optional<std::string> text;
    // PATH "TEXT"
    if (path.size() >= 2 && path.back() == '"') {
        // The search starts before the closing quote. For levels/button "12" it leaves the path
        // levels/button and the text 12. With no opening quote, the lone one stays part of the
        // path.
        const size_t open = path.rfind('"', path.size() - 2);
        if (open != std::string::npos) {
            text = path.substr(open + 1, path.size() - open - 2);
            path = path.substr(0, open);
            while (!path.empty() && path.back() == ' ')
                path.pop_back();
        }
    }
    // The canvas root is drawn into the frame's render target, so its own flag says nothing.
    const Json::Value* root = nullptr;
    for (const Json::Value& child : scene["children"])
        if (child["name"].asString() == "main") root = &child;
    if (!root && !scene["children"].empty()) root = &scene["children"][0];
    if (!root) return std::nullopt;
    std::vector<Shown> shown;
    for (const Json::Value& child : (*root)["children"])
        walk(child, "", shown);

    const Shown* top = nullptr;
    // The leading slash makes the match start at a whole name: "settings" matches "/menu/settings"
    // but not "/menu/old_settings". Later matches replace earlier ones.
    for (const Shown& s : shown)
        if (endsWith(s.path, "/" + path) && (!text || s.text == *text)) top = &s;
    // No node of that name drawn itself (a group): what is drawn under it.
    if (!top && !text)
        for (const Shown& s : shown)
            if (s.path.find("/" + path + "/") != std::string::npos) top = &s;
    if (!top) return std::nullopt;
    return CanvasPoint{half(top->x), half(top->y)};
}

} // namespace platform
