#pragma once

#include "kvlib/core/kvManager.h"

#include <climits>
#include <vector>

class kvButtonLayerListener;

// Keeps only the buttons of the topmost layer touchable. Each open popup adds its layer; the
// current layer is the largest of 0 and the active layers.
class kvButtonLayerSelector : public kvManager {
  public:
    // While in force, only listeners of this layer are enabled.
    static constexpr int DISABLE_ALL_LAYER = INT_MAX;

    static kvButtonLayerSelector* Get() { return _instance; }

    kvButtonLayerSelector();
    ~kvButtonLayerSelector() override;

    void Update(float dt) override;

    void Add(int layer);
    // Removes the first equal entry.
    void Remove(int layer);
    void DisableAllMenus(bool disable);

    int GetCurrentLayer() const { return _currentLayer; }
    const std::vector<int>& GetLayers() const { return _layers; }

    // Listeners join at the front; the selector does not own them.
    void AddListener(kvButtonLayerListener* listener);
    void RemoveListener(kvButtonLayerListener* listener);
    void _UpdateListener(kvButtonLayerListener* listener);
    // Recomputes the current layer; true when it changed.
    bool _UpdateCurLayer();

  private:
    void _NotifyListeners();

    static kvButtonLayerSelector* _instance;

    int _currentLayer = 0;
    std::vector<int> _layers;
    std::vector<kvButtonLayerListener*> _listeners;
    bool _dirty = false;
};
