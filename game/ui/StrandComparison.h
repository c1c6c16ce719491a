#pragma once

#include "game/puzzle/ACTG.h"

#include "kvlib/core/kvManager.h"

// Keeps the marks of the player's strand up to date: with the "compare the strands" setting on,
// every letter that an alignment of fewest edits keeps where the target has it is marked.
class StrandComparison : public kvManager {
  public:
    void Update(float dt) override;

  private:
    DNA _player;
    DNA _target;
    bool _shown = false;
};
