#pragma once

#include "game/puzzle/Move.h"

#include "game/puzzle/ACTG.h"

#include "engine/core/Ref.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {
class Node;
} // namespace engine
class DNANode;
class kvUILayoutableLabel;

// Plays a shortest way on the player's strand from the level's start, a move at a time: the place
// of each move lights up, then the move is made. A "Skip" button (or the back key) makes the rest
// at once. The step counter and the button live on the canvas while it plays.
class SolutionReplay {
  public:
    // Each move: its place shows for SELECT_TIME, then the strand changes and rests until
    // STEP_TIME; after the last, END_TIME before the end is told.
    static constexpr float SELECT_TIME = 0.7f;
    static constexpr float STEP_TIME = 1.3f;
    static constexpr float END_TIME = 1.0f;
    static constexpr float COUNTER_Y = 150;
    // Under the counter, over the strands' top rung however long they grow: at the canvas bottom
    // it would cover a long strand's last rows.
    static constexpr float SKIP_Y = COUNTER_Y - 20;
    static constexpr float SKIP_WIDTH = 60;

    SolutionReplay(DNANode* strand, const DNA& start, std::vector<levels::Move> moves,
                   std::function<void()> onDone);
    ~SolutionReplay();
    SolutionReplay(const SolutionReplay&) = delete;
    SolutionReplay& operator=(const SolutionReplay&) = delete;

    void Update(float dt);
    void Skip();
    bool IsDone() const { return _done; }
    // Moves made so far.
    size_t GetShown() const { return _shown; }
    size_t GetCount() const { return _moves.size(); }
    // "Solution 2/6".
    static std::string CounterText(size_t shown, size_t count);

  private:
    void _Apply(const levels::Move& move);
    // The counter with that many moves made.
    void _RefreshCounter(size_t made);
    void _Finish();

    engine::RefPtr<DNANode> _strand;
    std::vector<levels::Move> _moves;
    std::function<void()> _onDone;
    engine::RefPtr<engine::Node> _overlay;
    kvUILayoutableLabel* _counter = nullptr;
    size_t _shown = 0;
    float _time = 0;
    bool _selected = false;
    bool _done = false;
};
