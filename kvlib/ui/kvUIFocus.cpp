/*
 * Moves a focus among the visible buttons so that they can be used without a pointer. Refresh
 * takes the buttons of the current layer, keeps those standing still and finds a home for the
 * focus; Move, Next and Focus then choose among that filtered list only. Press and Release act on
 * the focused button, and any change of focus between the two cancels the press. When a higher
 * layer opens, the focus below is remembered and given back on return.
 */
#include "kvlib/ui/kvUIFocus.h"

#include "kvlib/ui/kvMenuItemSprite.h"
#include "kvlib/ui/kvUILayoutable.h"
#include "kvlib/ui/kvUILayoutableMenu.h"

#include "engine/render/MenuItemSprite.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Gap between the intervals [a0, a1] and [b0, b1]; 0 when they overlap.
float Gap(float a0, float a1, float b0, float b1) {
    // [0, 10] and [15, 20] give 5, in whichever order the intervals are passed.
    if (b0 > a1) return b0 - a1;
    if (a0 > b1) return a0 - b1;
    return 0;
}

void SetPressedLook(engine::MenuItem* item, bool pressed) {
    if (auto* sprite = dynamic_cast<kvMenuItemSprite*>(item)) sprite->SetForceSelected(pressed);
}

void CollectUnder(engine::Node* node, std::vector<engine::MenuItem*>& out) {
    for (engine::Node* child : node->getChildren()) {
        // An invisible node hides its whole subtree, so its children are not visited.
        if (!child->isVisible()) continue;
        // The cheap virtual tests first: most nodes (sprites, labels, beads) are neither.
        if (engine::Menu* plain = child->asMenu()) {
            // Skips the whole menu with its buttons. Only this kind of menu is tested; the items
            // of other menus are judged one by one.
            if (auto* menu = dynamic_cast<kvUILayoutableMenu*>(plain); menu && !menu->isEnabled()) continue;
        }
        // Items without an image are bare hit areas (a popup's outside), nothing to show a frame on.
        if (engine::MenuItem* plain = child->asMenuItem()) {
            if (auto* item = dynamic_cast<engine::MenuItemSprite*>(plain); item && item->isEnabled())
                out.push_back(item);
        }
        CollectUnder(child, out);
    }
}

} // namespace

kvUIFocus::~kvUIFocus() {
    _DropPress();
}

void kvUIFocus::Collect(engine::Node* root, std::vector<engine::MenuItem*>& out) {
    if (root) CollectUnder(root, out);
}

bool kvUIFocus::IsSliding(const engine::Node* node, const engine::Node* root) {
    // The parents count too, since a tween on a panel carries its buttons along. The root itself
    // is not tested.
    for (; node && node != root; node = node->getParent())
        if (node->getActionByTag(kvUILayoutable::TWEEN_TAG)) return true;
    return false;
}

int kvUIFocus::PickToward(const std::vector<Candidate>& candidates, const engine::Rect& from,
                          Direction direction, const engine::MenuItem* skip) {
    const bool horizontal = direction == Direction::LEFT || direction == Direction::RIGHT;
    // Turns distances so that the way asked is positive: going left from a centre at 300, a box
    // centred at 100 lies 200 along.
    const float sign = (direction == Direction::RIGHT || direction == Direction::UP) ? 1.0f : -1.0f;
    int best = -1;
    float bestScore = 0, bestOffset = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (c.item == skip) continue;
        const engine::Rect& box = c.box;
        const float along =
            sign * (horizontal ? box.getMidX() - from.getMidX() : box.getMidY() - from.getMidY());
        // Leaves out boxes behind the start or level with it; the half unit keeps rounding noise
        // from counting as a direction.
        if (along <= 0.5f) continue;
        // Edge to edge: the way asked, and across it.
        const float gapAlong = horizontal ? Gap(from.getMinX(), from.getMaxX(), box.getMinX(), box.getMaxX())
                                          : Gap(from.getMinY(), from.getMaxY(), box.getMinY(), box.getMaxY());
        const float gapAcross = horizontal
                                    ? Gap(from.getMinY(), from.getMaxY(), box.getMinY(), box.getMaxY())
                                    : Gap(from.getMinX(), from.getMaxX(), box.getMinX(), box.getMaxX());
        // Sideways distance counts double: the button straight ahead beats a nearer one off to a side.
        const float score = gapAlong + 2 * gapAcross;
        const float offset =
            std::fabs(horizontal ? box.getMidY() - from.getMidY() : box.getMidX() - from.getMidX());
        // A button 50 ahead scores 50 and beats one 10 ahead but 30 to the side, which scores 10 +
        // 2 x 30 = 70. Equal scores go to the better aligned centre, and then to the earlier
        // candidate.
        if (best < 0 || score < bestScore || (score == bestScore && offset < bestOffset)) {
            best = static_cast<int>(i);
            bestScore = score;
            bestOffset = offset;
        }
    }
    return best;
}

std::vector<int> kvUIFocus::ReadingOrder(const std::vector<Candidate>& candidates) {
    std::vector<int> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const engine::Rect& ra = candidates[static_cast<size_t>(a)].box;
        const engine::Rect& rb = candidates[static_cast<size_t>(b)].box;
        // Rounding puts tops of 99.8 and 100.3 in one row, sorted from left to right. Comparing
        // with a tolerance instead could give a contradictory order, which the sort does not
        // allow.
        const float topA = std::round(ra.getMaxY()), topB = std::round(rb.getMaxY());
        if (topA != topB) return topA > topB;
        return ra.getMinX() < rb.getMinX();
    });
    return order;
}

int kvUIFocus::_IndexOf(const engine::MenuItem* item) const {
    if (!item) return -1;
    for (size_t i = 0; i < _candidates.size(); ++i)
        if (_candidates[i].item == item) return static_cast<int>(i);
    return -1;
}

const kvUIFocus::Candidate* kvUIFocus::GetFocusedCandidate() const {
    const int index = _IndexOf(_focused.get());
    // Points into the candidate list, so it is valid only until the next Refresh replaces that
    // list.
    return index < 0 ? nullptr : &_candidates[static_cast<size_t>(index)];
}

engine::MenuItem* kvUIFocus::_PreferredItem(bool fallback) const {
    if (_candidates.empty()) return nullptr;
    if (_preferred) {
        engine::MenuItem* item = _preferred(_candidates);
        // The callback's answer counts only if it is among the current candidates, so the focus
        // cannot land on a button that is hidden or still moving.
        if (item && _IndexOf(item) >= 0) return item;
        // Without fallback a missing answer means wait. Where no callback is set there is nothing
        // to wait for, and the first button in reading order is taken either way.
        if (!fallback) return nullptr;
    }
    return _candidates[static_cast<size_t>(ReadingOrder(_candidates).front())].item;
}

void kvUIFocus::_DropPress() {
    if (_pressed) SetPressedLook(_pressed.get(), false);
    _pressed.reset();
}

void kvUIFocus::Refresh(std::vector<Candidate> candidates, int layer) {
    if (_layerKnown && layer != _layer) {
        // Saved only on the way up. With A focused on layer 1, opening layer 5 stores A under 1;
        // returning to 1 finds A again and then erases the entry.
        if (_focused && layer > _layer) _byLayer[_layer] = _focused;
        _focused.reset();
        _DropPress();
        auto back = _byLayer.find(layer);
        // Has to be read before the erase below, which removes this layer's own entry as well.
        if (back != _byLayer.end()) _focused = back->second;
        // Popups above the new layer are gone; so are their buttons.
        _byLayer.erase(_byLayer.lower_bound(layer), _byLayer.end());
        _rehomeFrames = REHOME_WAIT_FRAMES;
    }
    _layer = layer;
    _layerKnown = true;
    // A button on its way in or out (a popup opening, a page being dragged) is not there for the
    // keys until it stands still; one on a layout tween must first be seen standing.
    std::vector<Candidate> last = std::move(_lastBoxes);
    // Keeps the unfiltered list: a button rejected for moving must still be remembered, or its
    // next position would have nothing to be compared with.
    _lastBoxes = candidates;
    std::erase_if(candidates, [&last](const Candidate& c) {
        const auto before =
            std::find_if(last.begin(), last.end(), [&c](const Candidate& l) { return l.item == c.item; });
        if (before == last.end()) return c.sliding;
        // A box at x 100 last time and 104 now is left out; if it is still at 104 next time, it is
        // back.
        return !(before->box == c.box);
    });
    _candidates = std::move(candidates);

    if (_pressed && _IndexOf(_pressed.get()) < 0) _DropPress();
    // Also covers a focus just restored from a lower layer whose button has since gone or is
    // moving.
    if (_focused && _IndexOf(_focused.get()) < 0) _focused.reset();
    if (!_focused) {
        // While a new screen comes in, wait a little for its own first button.
        engine::MenuItem* item = _PreferredItem(_rehomeFrames <= 0);
        if (item) _focused = item;
    }
    // Counted down after use, so the refresh that starts the wait is part of it. A wait of 3 would
    // hold back the fallback for three refreshes and allow it on the fourth.
    if (_rehomeFrames > 0) --_rehomeFrames;
}

void kvUIFocus::Rehome() {
    _DropPress();
    _focused.reset();
    _rehomeFrames = REHOME_WAIT_FRAMES;
}

void kvUIFocus::Show() {
    _shown = true;
    // Showing does not wait for the screen's preferred button as Refresh does, because the user
    // needs a visible focus at once.
    if (!_focused)
        if (engine::MenuItem* item = _PreferredItem(true)) _focused = item;
}

void kvUIFocus::Hide() {
    _shown = false;
    // The focus itself is kept, so showing it again continues at the same button.
    _DropPress();
}

bool kvUIFocus::Move(Direction direction) {
    // The first key only brings the focus into view. The result is true only when the focus has
    // really moved.
    if (!_shown || !_focused) {
        Show();
        return false;
    }
    const Candidate* from = GetFocusedCandidate();
    if (!from) return false;
    const int index = PickToward(_candidates, from->box, direction, from->item);
    if (index < 0) return false;
    _DropPress();
    _focused = _candidates[static_cast<size_t>(index)].item;
    return true;
}

bool kvUIFocus::Next(bool backwards) {
    if (!_shown || !_focused) {
        Show();
        return false;
    }
    const std::vector<int> order = ReadingOrder(_candidates);
    if (order.size() < 2) return false;
    const int at = _IndexOf(_focused.get());
    const auto here = std::find(order.begin(), order.end(), at);
    if (here == order.end()) return false;
    const size_t position = static_cast<size_t>(here - order.begin());
    const size_t size = order.size();
    // Wraps around at both ends. The size is added before subtracting because the type is
    // unsigned: going back from 0 of 4 gives (0 + 4 - 1) % 4 = 3.
    const size_t next = backwards ? (position + size - 1) % size : (position + 1) % size;
    _DropPress();
    _focused = _candidates[static_cast<size_t>(order[next])].item;
    return true;
}

bool kvUIFocus::Focus(const engine::MenuItem* item) {
    const int index = _IndexOf(item);
    if (index < 0) return false;
    // Focusing the button that is already focused leaves its press in place.
    if (_focused.get() != item) _DropPress();
    _focused = _candidates[static_cast<size_t>(index)].item;
    return true;
}

void kvUIFocus::Press() {
    Show();
    if (!_focused) return;
    _DropPress();
    _pressed = _focused;
    SetPressedLook(_pressed.get(), true);
}

bool kvUIFocus::Release() {
    if (!_pressed) return false;
    // Holds its own reference, since the press is dropped next and activating may remove the
    // button's menu.
    engine::RefPtr<engine::MenuItem> item = _pressed;
    _DropPress();
    // The press counts only if the focus is still on the same button and that button is still a
    // candidate.
    if (item != _focused || _IndexOf(item.get()) < 0) return false;
    item->activate();
    return true;
}
