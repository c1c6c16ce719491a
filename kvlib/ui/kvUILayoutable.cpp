/*
 * Turns named, screen-relative layouts into a node's position, scale and opacity. Measuring comes
 * first: _InitNode or UpdateBounds stores the node's unscaled box, and _ComputeLayout combines it
 * with the screen and a layout into a Placement. That placement is either set at once or becomes
 * the target of a tween. Each orientation has its own map and current layout, and the screen's
 * orientation picks between them whenever a layout is applied. Sizing layouts have no effect on
 * scale until the node has been measured.
 */
#include "kvlib/ui/kvUILayoutable.h"

#include "kvlib/core/kvGraphics.h"
#include "kvlib/ui/actions/kvNodeUtils.h"

#include "engine/core/Log.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The screen as the layouts see it: size and origin in points, aspect ratio, orientation.
struct Screen {
    // Zero size stands for "no screen"; _ComputeLayout checks for it before dividing.
    float width = 0, height = 0;
    engine::Vec2 origin;
    float aspect = 1;
    int orientation = ORIENTATION_H;
};

Screen ReadScreen() {
    Screen screen;
    // Without a graphics object the defaults remain, so the orientation reads as horizontal.
    if (kvGraphics* graphics = kvGraphics::Get()) {
        screen.width = graphics->GetScreenSize().width;
        screen.height = graphics->GetScreenSize().height;
        screen.origin = graphics->GetScreenOrigin();
        screen.aspect = graphics->GetAspect();
        screen.orientation = graphics->GetOrientation();
    }
    return screen;
}

// Viewport units run from 0 to 1 across the screen: x = 0.5 on a width of 1000 with origin 20
// gives 520.
engine::Vec2 ToPoints(const Screen& screen, float x, float y) {
    return {x * screen.width + screen.origin.x, y * screen.height + screen.origin.y};
}

// The node's box with its descendants, in world space, as if it stood at (0, 0) with scale 1.
engine::Rect IdentityBox(engine::Node* node) {
    // Position and scale are saved before SetIdentity and put back after measuring, so the caller
    // sees them unchanged.
    engine::Vec2 position = node->getPosition();
    float scaleX = node->getScaleX(), scaleY = node->getScaleY();
    kvNodeUtils::SetIdentity(node);
    engine::Rect box;
    kvNodeUtils::ComputeBoundingBoxRecursively(node, box, true);
    node->setPosition(position);
    node->setScale(scaleX, scaleY);
    return box;
}
} // namespace

int kvUILayoutable::_ScreenOrientation() {
    return ReadScreen().orientation;
}

// Reuses the stored measurement. The orientation is read afresh, so turning the screen switches to
// the other current layout.
void kvUILayoutable::OnResolutionChange() {
    if (_relayout) _ApplyLayout();
}

kvUILayout* kvUILayoutable::_GetCurrentLayout() const {
    return _ScreenOrientation() == ORIENTATION_H ? _currentH.get() : _currentV.get();
}

kvUILayout* kvUILayoutable::GetCurrentLayout(kvOrientation orientation) const {
    return orientation == ORIENTATION_H ? _currentH.get() : _currentV.get();
}

// The first layout filed becomes current; later ones only replace it when they carry the same
// name. Adding "open" and then "closed" leaves "open" current, while adding a new "open" swaps it
// in.
void kvUILayoutable::_File(LayoutMap& map, engine::RefPtr<kvUILayout>& current, kvUILayout* layout,
                           const std::string& name) {
    map[name] = layout;
    if (!current || current->name == layout->name) current = layout;
}

void kvUILayoutable::AddLayout(kvUILayout* layout, kvOrientation orientation) {
    if (!layout) {
        engine::log("invalid layout");
        return;
    }
    // An unnamed layout is filed under "-", the key to use when looking it up.
    const std::string name = layout->name.empty() ? "-" : layout->name;
    // With ORIENTATION_BOTH the two maps share one object, so a later change to it shows in both
    // orientations.
    if (orientation == ORIENTATION_BOTH || orientation == ORIENTATION_H)
        _File(_layoutsH, _currentH, layout, name);
    if (orientation == ORIENTATION_BOTH || orientation == ORIENTATION_V)
        _File(_layoutsV, _currentV, layout, name);
    _ApplyLayout();
}

void kvUILayoutable::AddLayouts(kvUILayout* horizontal, kvUILayout* vertical) {
    if (horizontal == vertical) engine::log("both layouts are identical, did you forget a ->Clone?");
    AddLayout(horizontal, ORIENTATION_H);
    AddLayout(vertical, ORIENTATION_V);
}

// The node stays where it is. With no current layout _ApplyLayout does nothing, and the next
// layout added becomes current.
void kvUILayoutable::RemoveLayouts() {
    _currentH.reset();
    _currentV.reset();
    _layoutsH.clear();
    _layoutsV.clear();
}

// A null layout clears the current one for that orientation, and the node then keeps its place.
void kvUILayoutable::SetLayout(kvUILayout* layout, kvOrientation orientation) {
    if (orientation == ORIENTATION_BOTH || orientation == ORIENTATION_H) _currentH = layout;
    if (orientation == ORIENTATION_BOTH || orientation == ORIENTATION_V) _currentV = layout;
    _ApplyLayout();
}

kvUILayout* kvUILayoutable::SetLayout(const std::string& name) {
    _currentH = _FindLayoutByName(name, ORIENTATION_H);
    _currentV = _FindLayoutByName(name, ORIENTATION_V);
    return _GetCurrentLayout();
}

// Any orientation other than ORIENTATION_H searches the vertical map, ORIENTATION_BOTH included.
kvUILayout* kvUILayoutable::_FindLayoutByName(const std::string& name, kvOrientation orientation) const {
    const LayoutMap& map = orientation == ORIENTATION_H ? _layoutsH : _layoutsV;
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

void kvUILayoutable::_InitNode() {
    engine::Node* node = GetNode();
    if (!node->getParent()) engine::log("node needs a parent, you must do addChild before");
    engine::Rect box = IdentityBox(node);
    _identitySize = box.size;
    // The ratio is the box centre's distance from the node's origin in box sizes: a box from 0 to
    // 100 gives 0.5, one centred on the origin gives 0. Being relative, it holds at any scale.
    _centerRatios = {};
    _aspect = 0;
    float bw = box.size.width, bh = box.size.height;
    if (bw != 0 || bh != 0) {
        // A box flat on one axis has no aspect; it must not turn into an infinity.
        if (bw != 0) _centerRatios.x = box.getMidX() / bw;
        if (bh != 0) _centerRatios.y = box.getMidY() / bh;
        if (bh != 0) _aspect = bw / bh;
    }
    if (_aspect == 0) engine::log("couldn't init node properly");
}

// The axis not asked for keeps its old measure, and the aspect mixes both. With 100 x 50 stored
// and 200 x 60 measured, a width-only update gives 200 x 50 and an aspect of 4. Nothing is applied
// here.
void kvUILayoutable::UpdateBounds(bool width, bool height) {
    engine::Rect box = IdentityBox(GetNode());
    if (width) {
        _identitySize.width = box.size.width;
        _centerRatios.x = box.size.width != 0 ? box.getMidX() / box.size.width : 0;
    }
    if (height) {
        _identitySize.height = box.size.height;
        _centerRatios.y = box.size.height != 0 ? box.getMidY() / box.size.height : 0;
    }
    bool measured = _identitySize.width != 0 && _identitySize.height != 0;
    _aspect = measured ? _identitySize.width / _identitySize.height : 0;
}

void kvUILayoutable::ReLayout() {
    _InitNode();
    _ApplyLayout();
}

// Layouts added before the node runs are only stored. True means a layout was applied, even if
// _ComputeLayout could not size the node; the opacity is set in that case too.
bool kvUILayoutable::_ApplyLayout() {
    kvUILayout* layout = _GetCurrentLayout();
    if (!layout || !GetNode()->isRunning()) return false;
    Placement placement;
    _ComputeLayout(*layout, placement);
    _ApplyLayoutedPositionScaleAlpha(placement);
    return true;
}

bool kvUILayoutable::_ComputeLayout(const kvUILayout& layout, Placement& out) {
    // An absolute position is taken as it stands; the layout's sizes and alpha are ignored.
    if (layout.Has(kvUILayout::POS_ABSOLUTE)) {
        out = {layout.position, {1, 1}, 255};
        return true;
    }
    engine::Node* node = GetNode();
    const float sx = node->getScaleX(), sy = node->getScaleY();
    // Filled in before any early return, so a caller that ignores a false result still gets the
    // node's present position and scale.
    out.position = node->getPosition();
    out.scale = {sx, sy};
    out.alpha = layout.alpha;

    const Screen screen = ReadScreen();
    // Without a screen every viewport conversion would divide by zero.
    if (screen.width <= 0 || screen.height <= 0) return false;
    const float W = screen.width, H = screen.height, R = screen.aspect;
    const float bw = _identitySize.width, bh = _identitySize.height;

    float w = layout.idealSize.width, h = layout.idealSize.height;
    const float iw = w, ih = h;
    const float maxW = layout.maxSize.width, maxH = layout.maxSize.height;
    // Two ideal sizes stretch the node to exactly that box, whatever its aspect, and the max size
    // is not consulted.
    if (iw > 0 && ih > 0) {
        if (maxW != -1 || maxH != -1) engine::log("can't have max with 2 ideals, no sense");
    } else if (iw > 0) {
        if (_aspect == 0) return false; // unmeasured: nothing to derive the height from
        // R converts a share of the width into a share of the height. With iw = 0.5, aspect 2 and
        // R = 1.5, h is 0.375; a maxH of 0.25 then cuts h to 0.25 and w to 0.333, keeping the
        // aspect.
        h = iw / _aspect * R;
        if (maxH > 0 && h > maxH) {
            w = iw * maxH / h;
            h = maxH;
        }
    } else if (ih > 0) {
        if (_aspect == 0) return false;
        w = ih * _aspect / R;
        if (maxW > 0 && w > maxW) {
            h = ih * maxW / w;
            w = maxW;
        }
    }

    // The node's final size in points. Without an ideal size it follows from the present scale,
    // which is left alone.
    float NW, NH;
    if (w >= 0 && h >= 0) {
        if (bw == 0 || bh == 0) return false; // unmeasured: a scale would be infinite
        NW = w * W;
        NH = h * H;
        out.scale = {NW / bw, NH / bh};
    } else {
        NW = sx * bw;
        NH = sy * bh;
    }

    float x = layout.position.x, y = layout.position.y;
    // Each step turns the position into viewport units. 1.5 node widths with NW = 100 and W = 1000
    // become 0.15. From the top, y = -0.5 with NH = 100 and H = 500 becomes 0.9, so negative
    // values lead down into the screen.
    if (layout.Has(kvUILayout::POS_X_NODE_WIDTHS)) x = x * NW / W;
    if (layout.Has(kvUILayout::POS_Y_NODE_HEIGHTS_FROM_TOP)) y = 1 + y * NH / H;
    if (layout.Has(kvUILayout::POS_Y_NODE_HEIGHTS)) y = y * NH / H;
    if (layout.Has(kvUILayout::POS_X_HEIGHT_UNITS)) x = x / R;
    if (layout.Has(kvUILayout::POS_Y_WIDTH_UNITS)) y = y * R;

    if (NW == 0 && NH == 0) {
        engine::log("should not happen, we now support layouts without scale");
        out.position = ToPoints(screen, x, y);
        return true;
    }

    // Points are divided by the screen size because ToPoints multiplies by it again and adds the
    // origin. From the right, x = 20 on a width of 1000 gives 979: distance 0 is the last point,
    // not the edge beyond it.
    if (layout.Has(kvUILayout::POS_X_POINTS))
        x = x / W;
    else if (layout.Has(kvUILayout::POS_X_POINTS_FROM_RIGHT))
        x = (W - 1 - x) / W;
    if (layout.Has(kvUILayout::POS_Y_POINTS_FROM_TOP))
        y = (H - 1 - y) / H;
    else if (layout.Has(kvUILayout::POS_Y_POINTS))
        y = y / H;

    // q is where the pivot of the box must land. The centre ratio undoes the offset between node
    // origin and box centre, then the pivot shifts from that centre: with NW = 100 and pivot 0 the
    // box starts at q, with pivot 1 it ends there.
    const engine::Vec2 q = ToPoints(screen, x, y);
    if (!layout.Has(kvUILayout::POS_KEEP_X))
        out.position.x = q.x - _centerRatios.x * NW - NW * (layout.pivot.x - 0.5f);
    if (!layout.Has(kvUILayout::POS_KEEP_Y))
        out.position.y = q.y - _centerRatios.y * NH - NH * (layout.pivot.y - 0.5f);
    return true;
}

void kvUILayoutable::_ApplyLayoutedPositionScaleAlpha(const Placement& placement) {
    engine::Node* node = GetNode();
    // A tween still running would overwrite the placement on its next step. This stops every
    // action on the node, not only tagged tweens.
    node->stopAllActions();
    // The keep bits come from the current layout, not from the one the placement was computed
    // with, which matters for ApplyInterpolatedLayout.
    kvUILayout* current = _GetCurrentLayout();
    engine::Vec2 position = node->getPosition();
    if (!current || !current->Has(kvUILayout::POS_KEEP_X)) position.x = placement.position.x;
    if (!current || !current->Has(kvUILayout::POS_KEEP_Y)) position.y = placement.position.y;
    node->setPosition(position);
    float scaleX = placement.scale.x, scaleY = placement.scale.y;
    if (std::fabs(scaleY - scaleX) < UNIFORM_SCALE_EPSILON) scaleY = scaleX;
    node->setScale(scaleX, scaleY);
    node->setOpacity(placement.alpha);
}

engine::Action* kvUILayoutable::TweenAction(const std::string& layoutName, float duration, kvTweenType tween,
                                            float delay) {
    // The target becomes current before the motion starts, so a resolution change midway places
    // the node at the target instead of back at the old layout.
    kvUILayout* layout = SetLayout(layoutName);
    if (!layout) {
        engine::log("No layout for tween %s", layoutName.c_str());
        return nullptr;
    }
    engine::Node* node = GetNode();
    Placement target;
    // The result can be ignored: when the node cannot be sized, the target keeps its position and
    // scale and the tween only fades.
    _ComputeLayout(*layout, target);
    if (layout->Has(kvUILayout::POS_KEEP_X)) target.position.x = node->getPositionX();
    if (layout->Has(kvUILayout::POS_KEEP_Y)) target.position.y = node->getPositionY();

    engine::FiniteTimeAction* scale = std::fabs(target.scale.x - target.scale.y) < UNIFORM_SCALE_EPSILON
                                          ? engine::ScaleTo::create(duration, target.scale.x)
                                          : engine::ScaleTo::create(duration, target.scale.x, target.scale.y);
    // Move, scale and fade run together under one easing. The delay is put in front afterwards, so
    // the wait itself is not eased.
    engine::Spawn* motion = engine::Spawn::create({engine::MoveTo::create(duration, target.position), scale,
                                                   engine::FadeTo::create(duration, target.alpha)});
    engine::ActionInterval* eased = kvTween::Tween(motion, tween);
    if (!eased) return nullptr;
    engine::Action* action = eased;
    if (delay > 0) action = engine::Sequence::create({engine::DelayTime::create(delay), eased});
    if (action) action->setTag(TWEEN_TAG);
    return action;
}

void kvUILayoutable::Tween(const std::string& layoutName, float duration, kvTweenType tween, float delay,
                           TweenParam param) {
    engine::Node* node = GetNode();
    // Stops the previous layout tween first, so two never pull at the node; actions with other
    // tags go on.
    node->stopAllActionsByTag(TWEEN_TAG);
    auto* motion = static_cast<engine::FiniteTimeAction*>(TweenAction(layoutName, duration, tween, delay));
    if (!motion) return;
    engine::Action* action = motion;
    switch (param) {
    case TWEEN_PARAM_SHOW:
        // Any delay is inside motion, so the node is shown at once and waits visibly.
        action = engine::Sequence::create({engine::Show::create(), motion});
        break;
    case TWEEN_PARAM_HIDE:
        action = engine::Sequence::create({motion, engine::Hide::create()});
        break;
    case TWEEN_PARAM_REMOVE:
        action = engine::Sequence::create({motion, engine::RemoveSelf::create()});
        break;
    default:
        break;
    }
    if (!action) return;
    // The wrapping sequence is what runs, so it needs the tag itself for the next Tween to find
    // it.
    action->setTag(TWEEN_TAG);
    node->runAction(action);
}

// Leaves the current layouts as they are, so a resolution change returns the node to the current
// one. Values of t outside 0 to 1 extrapolate position and scale.
void kvUILayoutable::ApplyInterpolatedLayout(float t, const std::string& first, const std::string& second) {
    const int orientation = _ScreenOrientation();
    kvUILayout* a = _FindLayoutByName(first, orientation);
    kvUILayout* b = _FindLayoutByName(second, orientation);
    if (!a || !b) {
        engine::log("no layouts %s and %s to interpolate", first.c_str(), second.c_str());
        return;
    }
    Placement pa, pb;
    _ComputeLayout(*a, pa);
    _ComputeLayout(*b, pb);
    Placement blend;
    blend.position = pa.position + (pb.position - pa.position) * t;
    blend.scale = pa.scale + (pb.scale - pa.scale) * t;
    float alpha =
        static_cast<float>(pa.alpha) + (static_cast<float>(pb.alpha) - static_cast<float>(pa.alpha)) * t;
    // Clamped before the cast, since an extrapolated alpha may not fit a byte. From 255 to 0 at t
    // = 0.25 gives 191.25, stored as 191.
    blend.alpha = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
    _ApplyLayoutedPositionScaleAlpha(blend);
}

// Children are stacked downwards in child order, by content height times their own scale. Two of
// height 20 with spacing 10 make a block of 50; with MIDDLE for both arguments, top starts at 25
// and the children land at 15 and -15.
void kvUILayoutable::AlignVertically(float spacing, kvUIPosition blockPosition, kvUIPosition childPivot) {
    const std::vector<engine::Node*> children = GetNode()->getChildren();
    float blockHeight = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        blockHeight += children[i]->getContentSize().height * children[i]->getScaleY();
        if (i > 0) blockHeight += spacing;
    }
    float top = 0;
    if (blockPosition == MIDDLE)
        top = blockHeight / 2;
    else if (blockPosition == BOTTOM)
        top = blockHeight;
    for (engine::Node* child : children) {
        float height = child->getContentSize().height * child->getScaleY();
        float y = 0;
        if (childPivot == TOP)
            y = top;
        else if (childPivot == MIDDLE)
            y = top - height / 2;
        else if (childPivot == BOTTOM)
            y = top - height;
        // Rounded down to whole units; top keeps the exact value, so rounding does not add up.
        child->setPositionY(std::floor(y));
        top -= height + spacing;
    }
}

void kvUILayoutable::AlignHorizontally(float spacing) {
    const std::vector<engine::Node*> children = GetNode()->getChildren();
    float blockWidth = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        blockWidth += children[i]->getContentSize().width * children[i]->getScaleX();
        if (i > 0) blockWidth += spacing;
    }
    // The block is centred on x = 0. Widths 20 and 40 with spacing 10 start at -35, giving centres
    // -25 and 15.
    float left = -blockWidth / 2;
    for (engine::Node* child : children) {
        float width = child->getContentSize().width * child->getScaleX();
        child->setPositionX(left + width / 2);
        left += width + spacing;
    }
}

// Works from the stored measurement, so changes to the descendants count only after measuring
// again. Width 100 at scale 2, centre ratio 0.5 and position 10 gives a box from 10 to 210.
engine::Rect kvUILayoutable::ComputeLayoutedBBox() {
    engine::Node* node = GetNode();
    engine::Size size{_identitySize.width * node->getScaleX(), _identitySize.height * node->getScaleY()};
    engine::Vec2 origin{node->getPositionX() + size.width * (_centerRatios.x - 0.5f),
                        node->getPositionY() + size.height * (_centerRatios.y - 0.5f)};
    return {origin, size};
}
