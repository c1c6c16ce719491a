/*
 * Describes nodes and whole trees as text and passes their boxes to an optional drawing function.
 * LogHierarchy has Walk collect one line per node from GenerateNodeInfos, then logs the text line
 * by line; on the same pass Walk sends a DebugBox for each node it lists if a mode and a drawer
 * are set. The drawer is the only state that changes between calls and stays until SetDebugDrawer
 * replaces it.
 */
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// A local static is built on first use, so a drawer can be set even while other static objects are
// being initialised.
kvNodeUtils::DebugDrawer& Drawer() {
    static kvNodeUtils::DebugDrawer drawer;
    return drawer;
}

// Boxes are coloured by depth, cycling.
constexpr std::array<engine::Color3B, 5> DEPTH_COLORS = {{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 0},
    {255, 0, 255},
}};

// Texts of up to 511 characters fit the stack buffer. For longer ones the first pass yields the
// length n, and a second pass fills a string of n + 1 characters, cut back to n to drop the
// terminator. A formatting error gives an empty string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) {
        return {};
    }
    if (static_cast<size_t>(n) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(n));
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it has to be started again.
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(static_cast<size_t>(n));
    return out;
}

void RemovePrefix(std::string& text, const std::string& prefix) {
    if (text.compare(0, prefix.size(), prefix) == 0) {
        text.erase(0, prefix.size());
    }
}

void Walk(engine::Node* node, int depth, DebugDrawMode mode, int maxDepth, int minDepth, bool includeHidden,
          std::string& out) {
    if (!node || (maxDepth >= 0 && depth > maxDepth)) {
        return;
    }
    // A hidden node ends its whole branch, including children that are themselves marked visible.
    if (!node->isVisible() && !includeHidden) {
        return;
    }
    // minDepth holds back output, not the descent: with 2, depths 0 and 1 are walked silently to
    // reach the nodes below.
    if (minDepth == -1 || depth >= minDepth) {
        out += Format("%s %02d %s", std::string(static_cast<size_t>(depth), ' ').c_str(), depth,
                      kvNodeUtils::GenerateNodeInfos(node).c_str());
        out += '\n';
        if (mode != DebugDrawMode::NONE && Drawer()) {
            kvNodeUtils::DebugBox box;
            box.box = kvNodeUtils::GetWorldBoundingBox(node);
            // A position lies in the parent's space and is converted through the parent, while the
            // anchor point below lies in the node's own space and is converted through the node.
            box.position = node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                             : node->getPosition();
            box.anchor = node->convertToWorldSpace(node->getAnchorPointInPoints());
            box.color = DEPTH_COLORS[static_cast<size_t>(depth) % DEPTH_COLORS.size()];
            if (mode == DebugDrawMode::LAYOUTED) {
                // The box already holds the bounding box, which remains for a node whose box this
                // call leaves untouched.
                kvNodeUtils::GetLayoutedWorldBox(node, box.box);
            }
            Drawer()(box);
        }
    }
    for (engine::Node* child : node->getChildren()) {
        Walk(child, depth + 1, mode, maxDepth, minDepth, includeHidden, out);
    }
}

} // namespace

void kvNodeUtils::SetDebugDrawer(DebugDrawer drawer) {
    Drawer() = std::move(drawer);
}

std::string kvNodeUtils::ClassName(const engine::Node* node) {
    if (!node) {
        return {};
    }
    const char* raw = typeid(*node).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with std::free after the
    // copy into name. On failure it returns null, which free accepts, and the raw name is used.
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : raw;
    std::free(demangled);
    // The order matters, as a prefix is removed only at the very start: "class engine::Sprite"
    // loses "class " first and then "engine::", leaving "Sprite".
    RemovePrefix(name, "class ");
    RemovePrefix(name, "engine::");
    return name;
}

std::string kvNodeUtils::LogRect(const engine::Rect& rect) {
    // The casts cut towards zero, so 10.7 is printed as 10 and -0.5 as 0.
    return Format("from (%d,%d) to (%d,%d) (size=%d,%d)", static_cast<int>(rect.getMinX()),
                  static_cast<int>(rect.getMinY()), static_cast<int>(rect.getMaxX()),
                  static_cast<int>(rect.getMaxY()), static_cast<int>(rect.size.width),
                  static_cast<int>(rect.size.height));
}

std::string kvNodeUtils::GenerateNodeInfos(const engine::Node* node) {
    if (!node) {
        return "(null)";
    }
    // A node without a parent gets an empty box, so its world part is printed as zeros.
    engine::Rect world = node->getParent() ? GetWorldBoundingBox(node) : engine::Rect();
    // The letter is V for visible or H for hidden, followed by the opacity in hexadecimal: "Vff"
    // is visible at 255. The two integers after the position are the local z order and the depth.
    return Format(
        "%s:%s:%c%02x pos(%.1f,%.1f,%d,%d), piv(%.1f, %.1f), cs(%.1f,%.1f), scale(%.1f) "
        "(bbwrld:(%.1f,%.1f)->(%.1f,%.1f)size(%.1f,%.1f) tag(%d)",
        node->getName().c_str(), ClassName(node).c_str(), node->isVisible() ? 'V' : 'H', node->getOpacity(),
        static_cast<double>(node->getPositionX()), static_cast<double>(node->getPositionY()),
        node->getLocalZOrder(), NodeDepth(node), static_cast<double>(node->getAnchorPoint().x),
        static_cast<double>(node->getAnchorPoint().y), static_cast<double>(node->getContentSize().width),
        static_cast<double>(node->getContentSize().height), static_cast<double>(node->getScaleX()),
        static_cast<double>(world.getMinX()), static_cast<double>(world.getMinY()),
        static_cast<double>(world.getMaxX()), static_cast<double>(world.getMaxY()),
        static_cast<double>(world.size.width), static_cast<double>(world.size.height), node->getTag());
}

std::string kvNodeUtils::GenerateNodeInfosShort(const engine::Node* node) {
    if (!node) {
        return "(null)";
    }
    return Format("%s:%s:%c %.1f,%.1f", node->getName().c_str(), ClassName(node).c_str(),
                  node->isVisible() ? 'V' : 'H', static_cast<double>(node->getPositionX()),
                  static_cast<double>(node->getPositionY()));
}

std::string kvNodeUtils::LogHierarchy(engine::Node* node, DebugDrawMode mode, bool log, int maxDepth,
                                      int minDepth, bool includeHidden, bool /*spare*/) {
    std::string out;
    Walk(node, 0, mode, maxDepth, minDepth, includeHidden, out);
    if (log) {
        size_t start = 0;
        while (start < out.size()) {
            // Walk ends every line with a newline, so the search always succeeds. A last line
            // without one would give npos, and npos + 1 wraps to 0 and would restart the loop for
            // ever.
            size_t end = out.find('\n', start);
            // Passed through "%s" so that a percent sign in a node's name is not taken as a
            // format.
            engine::log("%s", out.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    return out;
}
