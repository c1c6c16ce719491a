/*
 * Runs a popup from Open to its own deletion. Open picks a button layer, builds the nodes, hands
 * them to the host, lists the popup and starts the slide. Close first takes the popup off the list
 * and its layer off the selector, so only its picture is left to slide out before _Finish deletes
 * the object. The shared list, in opening order, drives visibility, searches and forced closing.
 */
#include "kvlib/ui/kvUIPopup.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvInput.h"
#include "kvlib/text/kvLabel.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvButtonLayerSelector.h"
#include "kvlib/ui/kvSwipe.h"
#include "kvlib/ui/kvUILayoutableMenu.h"
#include "kvlib/ui/kvUIPopupHost.h"

#include "engine/core/Log.h"
#include "engine/scene/Actions.h"
#include "engine/scene/MenuItem.h"

#include <algorithm>

engine::Color4B kvUIPopup::DEFAULT_FULLSCREEN_BG_COLOR{255, 255, 255, 155};
// Holds plain pointers without owning them; the destructor takes each popup out, so none is left
// dangling.
std::vector<kvUIPopup*> kvUIPopup::_opened_popups;
kvUIPopupHost* kvUIPopup::_host = nullptr;

kvUIPopup::kvUIPopup(const std::string& popupName) : kvUIPopupParams(popupName) {}

kvUIPopup::~kvUIPopup() {
    std::erase(_opened_popups, this);
}

kvUIPopup* kvUIPopup::Create(const std::string& popupName) {
    return new kvUIPopup(popupName);
}

void kvUIPopup::_RestoreDefaultParams() {
    const std::string keep = name;
    // Assigning through the base resets the parameter record alone. The nodes, the layer and the
    // used flag are left as they are.
    static_cast<kvUIPopupParams&>(*this) = kvUIPopupParams(keep);
}

bool kvUIPopup::_IsOpen() const {
    return std::find(_opened_popups.begin(), _opened_popups.end(), this) != _opened_popups.end();
}

kvUIPopup* kvUIPopup::Open() {
    if (_used) {
        engine::log("already used popup");
        return this;
    }
    _used = true;
    if (!_host) {
        engine::log("no canvas for popup %s", name.c_str());
        delete this;
        return nullptr;
    }
    kvButtonLayerSelector* selector = kvButtonLayerSelector::Get();
    // With -1 the popup goes one above the current layer: 3 over layer 2, or 1 when there is no
    // selector.
    _layer = layer != -1 ? layer : (selector ? selector->GetCurrentLayer() : 0) + 1;
    _BuildNodes();
    _host->AddPopupNode(_main.get(), MAIN_Z_ORDER);
    // Listed before visibility is worked out, so a popup that hides those below does so at once.
    _AddToPopupList();
    _UpdatePopupsVisibility();
    if (kvGame* game = kvGame::Get()) game->UICallback(std::string(), OPEN_EVENT_TYPE);
    _SetPopupLayout();
    _LaunchTweens(true);
    if (selector) selector->Add(_layer);
    if (onOpen) onOpen();
    return this;
}

void kvUIPopup::Close(bool immediate) {
    // A popup that was not opened has no nodes, list entry or layer to undo.
    if (!_used) {
        delete this;
        return;
    }
    if (_closing) return;
    // Set before onClose runs, so a Close made by that callback returns at once instead of closing
    // twice.
    _closing = true;
    if (onClose) onClose();
    // Off the list before visibility is worked out again, so popups this one was hiding show up
    // while it slides away.
    _RemoveFromPopupList();
    _UpdatePopupsVisibility();
    if (kvButtonLayerSelector* selector = kvButtonLayerSelector::Get()) selector->Remove(_layer);
    _scroll.reset();
    // Layer -1 is never current, so no later change of layer enables these again.
    for (kvUILayoutableMenu* menu : {_buttonsMenu, _outsideMenu}) {
        if (!menu) continue;
        menu->SetLayer(-1);
        menu->setEnabled(false);
    }
    if (immediate) {
        _Finish(true);
        return;
    }
    _LaunchTweens(false);
    _main->runAction(engine::Sequence::create(
        {engine::DelayTime::create(CLOSE_TIME), engine::CallFunc::create([this] { _Finish(true); })}));
    // A canvas torn down during the slide ends the popup with it.
    _main->setOnExitCallback([this] { _Finish(false); });
}

void kvUIPopup::_Finish(bool remove) {
    // The closing slide or the node's exit may be what calls this: the node must outlive it,
    // and nothing left on it may call back into this popup.
    _main->setOnExitCallback(nullptr);
    _main->stopAllActions();
    _main->retain();
    _main->autorelease();
    if (remove) kvNodeUtils::SafeRemoveFromParent(_main.get());
    // Has to come last, as no member may be touched afterwards. The node lives on until the
    // autorelease pool drains.
    delete this;
}

void kvUIPopup::_AddToPopupList() {
    _opened_popups.push_back(this);
}

void kvUIPopup::_RemoveFromPopupList() {
    std::erase(_opened_popups, this);
}

void kvUIPopup::_UpdatePopupsVisibility() {
    // With popups on layers 1, 2 and 3 and only the second hiding those below, the threshold is 2:
    // layer 1 is hidden, 2 and 3 show. Popups on the same layer as the hiding one stay visible.
    int threshold = -1;
    for (kvUIPopup* popup : _opened_popups)
        if (popup->hidesPopupsBelow) threshold = std::max(threshold, popup->_layer);
    for (kvUIPopup* popup : _opened_popups)
        if (popup->_main) popup->_main->setVisible(popup->_layer >= threshold);
}

kvUIPopup* kvUIPopup::FindOpenedPopupByName(const std::string& popupName) {
    // When several open popups share the name, the one opened first is found.
    for (kvUIPopup* popup : _opened_popups)
        if (popup->name == popupName) return popup;
    return nullptr;
}

kvUIPopup* kvUIPopup::FindTopMostPopup() {
    kvUIPopup* top = nullptr;
    // On equal layers the later opened popup wins, because the comparison accepts a tie.
    for (kvUIPopup* popup : _opened_popups)
        if (!top || popup->_layer >= top->_layer) top = popup;
    return top;
}

void kvUIPopup::ForceCloseAllPopups() {
    // Closing may run callbacks that open or close others: walk a copy, skip those gone.
    const std::vector<kvUIPopup*> snapshot = _opened_popups;
    for (kvUIPopup* popup : snapshot)
        if (std::find(_opened_popups.begin(), _opened_popups.end(), popup) != _opened_popups.end())
            popup->Close(true);
}

void kvUIPopup::OnResolutionChange() {
    // A closing popup is already off the list, so a resize does not lay it out again in the middle
    // of its slide.
    if (!_IsOpen()) return;
    if (onResolutionChange) onResolutionChange();
    _SetPopupLayout();
}

void kvUIPopup::_OnOutsideTap() {
    if (_host) _host->SetPassThrough(true);
    kvInput* input = kvInput::Get();
    // Only a single gesture made while this popup's layer is current can close it.
    if (!input || input->GetNbGestures() != 1 || _layer != kvInput::CurrentButtonLayer()) return;
    engine::Vec2 grid = _host ? _host->ScreenToGrid(input->GetGesture(0)->GetLastPosition())
                              : input->GetGesture(0)->GetLastPosition();
    // The box to compare with is in world space, so the grid point is taken there through the
    // parent of the main node.
    engine::Node* parent = _main->getParent();
    engine::Vec2 world = parent ? parent->convertToWorldSpace(grid) : grid;
    if (!GetBoundingBox().containsPoint(world)) Close(false);
}

void kvUIPopup::SetVisible(bool visible) {
    if (_main) _main->setVisible(visible);
}

engine::Rect kvUIPopup::GetBoundingBox() const {
    engine::Rect box;
    if (_borders) {
        // The container has no size of its own: its strips make its box.
        kvNodeUtils::ComputeBoundingBoxRecursively(_borders.get(), box, true);
    } else if (_panel) {
        box = kvNodeUtils::GetWorldBoundingBox(_panel.get());
    }
    return box;
}

// The panel's remaining way is applied to the borders too, so the result holds while both slide
// together. With the panel at y -300, its rest at 0 and the box at y -400, the result is y -100.
engine::Rect kvUIPopup::GetRestBox() const {
    const engine::Node* frame = _borders ? _borders.get() : _panel.get();
    if (!frame || !_panel || !_main) return {};
    engine::Rect box = _BoxInMain(frame);
    // Where it stands now, moved by what the slide still has to go.
    box.origin += _panelRest - _panel->getPosition();
    return box;
}

bool kvUIPopup::IsSwipeActive() const {
    return _scroll && _scroll->IsDragging();
}

engine::Node* kvUIPopup::GetButtonSprite(int index) const {
    if (!_buttonsMenu) {
        engine::log("No buttons node?");
        return nullptr;
    }
    int i = 0;
    for (engine::Node* child : _buttonsMenu->getChildren()) {
        // Children that are not menu items do not count, so index 0 is the first button. An index
        // out of range gives null.
        if (!dynamic_cast<engine::MenuItem*>(child)) continue;
        if (i++ == index) return child;
    }
    return nullptr;
}

void kvUIPopup::DebugDraw() const {
    if (_main) kvNodeUtils::LogHierarchy(_main.get());
}
