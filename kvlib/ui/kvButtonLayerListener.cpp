/*
 * Ties a listener's registration to its lifetime. The selector is looked up at each call and
 * skipped when there is none, so a listener may exist before or after it.
 */
#include "kvlib/ui/kvButtonLayerListener.h"

#include "kvlib/ui/kvButtonLayerSelector.h"

kvButtonLayerListener::kvButtonLayerListener() {
    if (kvButtonLayerSelector* selector = kvButtonLayerSelector::Get()) selector->AddListener(this);
}

// The copy takes over the layer but registers under its own address.
kvButtonLayerListener::kvButtonLayerListener(const kvButtonLayerListener& other) : layer(other.layer) {
    if (kvButtonLayerSelector* selector = kvButtonLayerSelector::Get()) selector->AddListener(this);
}

kvButtonLayerListener::~kvButtonLayerListener() {
    if (kvButtonLayerSelector* selector = kvButtonLayerSelector::Get()) selector->RemoveListener(this);
}

void kvButtonLayerListener::SetLayer(int newLayer) {
    layer = newLayer;
    BringInLine();
}

void kvButtonLayerListener::BringInLine() {
    if (kvButtonLayerSelector* selector = kvButtonLayerSelector::Get()) selector->_UpdateListener(this);
}
