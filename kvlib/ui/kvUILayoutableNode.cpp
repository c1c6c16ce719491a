/*
 * Makes named, autoreleased container nodes and applies their layout whenever they enter the
 * scene.
 */
#include "kvlib/ui/kvUILayoutableNode.h"

kvUILayoutableNode* kvUILayoutableNode::create(const std::string& name) {
    auto* node = new kvUILayoutableNode();
    node->setName(name);
    node->autorelease();
    return node;
}

void kvUILayoutableNode::onEnter() {
    engine::Node::onEnter();
    _ApplyLayout();
}
