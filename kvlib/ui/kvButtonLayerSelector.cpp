/*
 * Tracks the active button layers and enables the listeners whose layer equals the largest one.
 * Add and Remove recompute that maximum at once and notify only when it moved. The selector also
 * tells kvInput which layer is current.
 */
#include "kvlib/ui/kvButtonLayerSelector.h"

#include "kvlib/core/kvInput.h"
#include "kvlib/ui/kvButtonLayerListener.h"

#include "engine/core/Log.h"

#include <algorithm>

kvButtonLayerSelector* kvButtonLayerSelector::_instance = nullptr;

kvButtonLayerSelector::kvButtonLayerSelector() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
    // The lambda reads _instance when called rather than capturing this, so it follows whichever
    // selector is registered.
    kvInput::SetLayerSource([] { return _instance ? _instance->GetCurrentLayer() : 0; });
}

kvButtonLayerSelector::~kvButtonLayerSelector() {
    // A later selector replaces _instance; destroying the earlier one must then leave the pointer
    // and the layer source alone.
    if (_instance == this) {
        _instance = nullptr;
        kvInput::SetLayerSource(nullptr);
    }
}

void kvButtonLayerSelector::Add(int layer) {
    // Duplicates are kept on purpose: with {3, 3}, one Remove(3) still leaves layer 3 current.
    _layers.push_back(layer);
    if (_UpdateCurLayer()) _NotifyListeners();
    _dirty = true;
}

void kvButtonLayerSelector::Remove(int layer) {
    auto it = std::find(_layers.begin(), _layers.end(), layer);
    if (it != _layers.end()) _layers.erase(it);
    if (_UpdateCurLayer()) _NotifyListeners();
    _dirty = true;
}

void kvButtonLayerSelector::DisableAllMenus(bool disable) {
    if (disable) {
        // The check stops repeated disabling from stacking entries, so one enabling call undoes
        // it.
        if (_currentLayer != DISABLE_ALL_LAYER) Add(DISABLE_ALL_LAYER);
    } else if (_currentLayer == DISABLE_ALL_LAYER) {
        Remove(DISABLE_ALL_LAYER);
    }
}

void kvButtonLayerSelector::Update(float) {
    if (!_dirty) return;
    if (_UpdateCurLayer()) _NotifyListeners();
    _dirty = false;
}

void kvButtonLayerSelector::AddListener(kvButtonLayerListener* listener) {
    _listeners.insert(_listeners.begin(), listener);
    _dirty = true;
}

void kvButtonLayerSelector::RemoveListener(kvButtonLayerListener* listener) {
    std::erase(_listeners, listener);
}

void kvButtonLayerSelector::_UpdateListener(kvButtonLayerListener* listener) {
    listener->SetEnable(listener->layer == _currentLayer);
}

bool kvButtonLayerSelector::_UpdateCurLayer() {
    // Starting from 0 gives an empty list layer 0 and keeps negative layers from becoming current.
    int layer = 0;
    for (int l : _layers)
        layer = std::max(layer, l);
    bool changed = layer != _currentLayer;
    _currentLayer = layer;
    return changed;
}

void kvButtonLayerSelector::_NotifyListeners() {
    // Enabling a menu may build or destroy others; walk a copy and skip the departed.
    const std::vector<kvButtonLayerListener*> snapshot = _listeners;
    for (kvButtonLayerListener* listener : snapshot)
        if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
            _UpdateListener(listener);
}
