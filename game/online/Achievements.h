#pragma once

#include "kvlib/core/kvManager.h"

struct kvAchievement;

// The game's side of the achievements: told when the services' state has arrived. This game
// awards none yet.
class Achievements : public kvManager {
  public:
    void Install() override;
    void Loaded() {}
    void CheckAll() {}
};

// The first number of the achievement's "size" parameter ("<w>x<h>"); an empty parameter is added
// when missing; 0 when there is no number.
int _GetSizeFromParam(kvAchievement& achievement);
