#pragma once

#include "game/puzzle/ACTG.h"
#include "game/puzzle/Mutation.h"
#include "game/ui/UI.h"

#include <cstdint>
#include <string>

struct LevelDef;

// What the current level teaches, if anything: the four first levels of the first pack each narrow
// the controls to one move. Set at every level load; the interface only asks it questions.
class Tutorial {
  public:
    static constexpr int32_t NONE = -1;
    // The position the valid button waits at: inversion works on a pair, so it sits one lower.
    static constexpr int32_t TAUGHT_POSITION = 2;
    static constexpr int32_t TAUGHT_POSITION_INV = 3;

    void Setup(const LevelDef& level);
    // The kind for a level id: the taught mutation's value, NONE for any other id.
    static int32_t KindForLevelId(const std::string& id);

    bool IsRunning() const { return _kind != NONE; }
    int32_t GetKind() const { return _kind; }
    bool ShowMutationButton(Mutation mutation) const;
    bool ShowValidButton(int32_t position) const;
    ACTG GetACTGToUse() const;
    // The localised instruction of a mode and where its centre goes (y, canvas pixels).
    std::string GetInstructions(UIMode mode, bool validShown, int32_t& y) const;

  private:
    int32_t _kind = NONE;
};
