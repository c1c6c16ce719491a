#pragma once

#include "kvlib/ui/actions/kvTween.h"
#include "kvlib/ui/actions/kvUIPosition.h"

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Action;
class FiniteTimeAction;
class ActionInterval;
class Node;
class Sprite;
class SpriteFrame;
class Scale9Sprite;
} // namespace engine
class kvUILayoutable;

// How LogHierarchy draws what it logs: nothing, boxes, or the layouted boxes of layoutables.
enum class DebugDrawMode : int32_t {
    NONE = 0,
    BOXES = 1,
    LAYOUTED = 2,
};

// Bounding boxes, placement, action and sprite builders, hit tests and one-line descriptions of
// nodes for logs. Stateless: every operation is static.
class kvNodeUtils {
  public:
    // Nodes with one of these tags add no box of their own to a recursive bounding box;
    // TAG_BBOX_SKIP_TREE also skips every descendant.
    static constexpr int TAG_BBOX_IGNORE_MENU = 100;
    static constexpr int TAG_BBOX_IGNORE = 101;
    static constexpr int TAG_BBOX_SKIP_TREE = 102;

    // One box LogHierarchy asks to draw: world rectangle, position and anchor point, colour.
    struct DebugBox {
        engine::Rect box;
        engine::Vec2 position;
        engine::Vec2 anchor;
        engine::Color3B color;
    };
    using DebugDrawer = std::function<void(const DebugBox& box)>;
    // Where LogHierarchy sends its boxes (the developer tools' drawing); none by default.
    static void SetDebugDrawer(DebugDrawer drawer);

    // --- nodes and placement ---
    // An autoreleased empty node with the name.
    static engine::Node* Node(const std::string& name);
    // Position (0, 0), scale 1.
    static void SetIdentity(engine::Node* node);
    // Number of ancestors.
    static int NodeDepth(const engine::Node* node);
    // The bounding box (in the parent's space) with its minimum and maximum corners converted to
    // world space through the parent; unchanged for a node without parent.
    static engine::Rect GetWorldBoundingBox(const engine::Node* node);
    // The sprite's visible frame box (trim offset applied), in world space like above.
    static engine::Rect GetWorldBoundingBoxSpriteFrame(const engine::Sprite* sprite);
    // Unites into `rect` the boxes of the node and its descendants (world boxes with `world`,
    // else each box in its parent's space). Boxes of zero size never count; see the TAG_ values.
    static void ComputeBoundingBoxRecursively(const engine::Node* node, engine::Rect& rect, bool world);
    // Centre of the parent's content; adds the child when it has no parent yet.
    static void PlaceAtCenter(engine::Node* parent, engine::Node* child);
    // (relative.x * width, relative.y * height) of the parent's content; adds the child when it
    // has no parent yet.
    static void PlaceRelative(engine::Node* parent, engine::Node* child, const engine::Vec2& relative);
    // Removes the node only when its parent is in the running scene.
    static void SafeRemoveFromParent(engine::Node* node);
    static void SetOpacityRecursive(engine::Node* node, uint8_t opacity);
    // Uniform scale = (reference width / node width) * factor; a width is the content width or,
    // with its flag, the width of the recursive world bounding box.
    static void ScaleXRelative(const engine::Node* reference, engine::Node* node, float factor,
                               bool referenceByBox, bool nodeByBox);
    // Content size = the recursive box of the item (boxes in their parents' spaces), children
    // moved so that their union starts at the item's origin.
    static void LayoutAndSizeMenuItem(engine::Node* item);
    // Two nodes starting at the same x end up side by side with the gap between them, the pair
    // centred on that x; anchors become (1, anchorY) and (0, anchorY).
    static void Center2NodesSideBySide(engine::Node* left, engine::Node* right, float gap, float anchorY);

    // --- searching and hit tests ---
    // Depth first, pre-order: the first node (root included) for which the predicate holds.
    static engine::Node* FindNode(engine::Node* root, const std::function<bool(engine::Node*)>& predicate);
    // A direct child with the tag, else the first found in each child's subtree in child order.
    static engine::Node* GetChildByTagRecursively(int tag, engine::Node* node);
    // Whether the world point falls in the content box grown about its centre by the factors
    // (minimum inclusive, maximum exclusive).
    static bool IsPointInNode(const engine::Vec2& worldPoint, const engine::Node* node, float factorX = 1,
                              float factorY = 1);
    // The first direct child whose content box holds the point; with `namedOnly` unnamed
    // children are passed over.
    static engine::Node* FindChildrenContainingPoint(engine::Node* node, const engine::Vec2& worldPoint,
                                                     bool namedOnly);
    // The node as a layoutable, or null.
    static kvUILayoutable* ConvertToLayoutable(engine::Node* node);
    // For a layoutable node: the box it covers now by its layout, in world space.
    static bool GetLayoutedWorldBox(const engine::Node* node, engine::Rect& box);

    // --- action builders (autoreleased; null when a part is invalid) ---
    // Sequence (tweened first, pause, tweened second, pause), repeated `repeat` times or forever
    // for a negative count.
    static engine::Action* CreateLoopAction(engine::ActionInterval* first, engine::ActionInterval* second,
                                            float firstPause, float secondPause, kvTweenType tween,
                                            int repeat);
    // A loop of fades between two opacities; with both durations 0 an on/off blink.
    static engine::Action* CreateBlinkAction(kvTweenType tween, float firstDuration, float secondDuration,
                                             float firstPause, float secondPause, uint8_t firstOpacity,
                                             uint8_t secondOpacity, int repeat);
    // Forever: hide, wait, show, wait.
    static engine::Action* CreateInstantBlinkAction(float hiddenTime, float shownTime);

    // --- sprite builders ---
    // A sprite running the named animation of the animation cache; null (logged
    // "can't find anim %s") when the cache has none.
    static engine::Sprite* CreateSpriteWithAnim(const std::string& animationName, float delayBefore,
                                                float delayAfter, bool loop, bool removeAtEnd);
    // A nine-slice made of one horizontal band (TOP, MIDDLE or BOTTOM) of the frame; the insets
    // give the band heights (top y rows, middle height rows, bottom the rest).
    static engine::Scale9Sprite* GenSubScale9Sprite(engine::SpriteFrame* frame, const engine::Rect& insets,
                                                    kvUIPosition position);
    // A width x height sprite dithered at random between the colour and a variant 45 nearer the
    // middle on each channel; added to the parent when one is given.
    static engine::Sprite* CreateBlankSprite(int width, int height, const engine::Color4B& color,
                                             engine::Node* parent = nullptr);

    // --- descriptions for logs ---
    static std::string LogRect(const engine::Rect& rect);
    static std::string GenerateNodeInfos(const engine::Node* node);
    static std::string GenerateNodeInfosShort(const engine::Node* node);
    // The node's run-time class name without "class " or the engine's namespace.
    static std::string ClassName(const engine::Node* node);
    // Depth-first log of the tree, one "%s %02d %s" line per node. A negative maxDepth or a
    // minDepth of -1 means no limit; hidden nodes are skipped unless includeHidden. Returns the
    // lines (also logged when `log` is set).
    static std::string LogHierarchy(engine::Node* node, DebugDrawMode mode = DebugDrawMode::NONE,
                                    bool log = true, int maxDepth = -1, int minDepth = -1,
                                    bool includeHidden = false, bool spare = false);
};
