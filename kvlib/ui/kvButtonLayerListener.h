#pragma once

// Something with touchable buttons on one button layer: only the listeners of the current
// (topmost) layer are enabled. Constructing one registers it with the button layer selector;
// destroying it removes it.
class kvButtonLayerListener {
  public:
    kvButtonLayerListener();
    kvButtonLayerListener(const kvButtonLayerListener&);
    kvButtonLayerListener& operator=(const kvButtonLayerListener&) = default;
    virtual ~kvButtonLayerListener();

    virtual void SetEnable(bool enable) = 0;

    int GetLayer() const { return layer; }
    // Moves the listener to a layer and brings it in line with the current layer at once.
    void SetLayer(int newLayer);
    // Enables the listener exactly when its layer is the current one.
    void BringInLine();

    int layer = 0;
};
