#pragma once

#include "game/puzzle/ACTG.h"

#include "kvlib/core/kvManager.h"

// After a loss, while the game-over popup is up, marks where the player's strand still differs
// from the target: the letters an alignment of fewest edits changes or removes, and the gaps where
// it puts letters in. The marks go with the popup (undo, retry, the solution's replay).
class LossMarks : public kvManager {
  public:
    void Update(float dt) override;

  private:
    DNA _player;
    DNA _target;
    bool _shown = false;
};
