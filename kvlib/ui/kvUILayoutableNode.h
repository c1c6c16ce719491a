#pragma once

#include "kvlib/ui/kvUILayoutable.h"

#include "engine/scene/Node.h"

#include <string>

// A plain container node placed by layouts.
class kvUILayoutableNode : public engine::Node, public kvUILayoutable {
  public:
    // Autoreleased.
    static kvUILayoutableNode* create(const std::string& name);

    engine::Node* GetNode() override { return this; }
    void onEnter() override;

  protected:
    kvUILayoutableNode() = default;
};
