/*
 * Turns one run of the solver into either a single hint or a whole list of moves. Both functions
 * search with the same budget and node limit, so a hint's movesLeft matches the length of the way
 * the replay would show from the same state. Neither keeps state between calls, so each call
 * searches afresh.
 */
#include "game/play/HintFinder.h"

#include "game/puzzle/Solver.h"

Hint HintFinder::Find(const DNA& strand, const DNA& target, const levels::Budget& left) {
    Hint hint;
    if (strand == target) {
        hint.kind = Hint::Kind::SOLVED;
        return hint;
    }
    const levels::SolveResult result =
        levels::Solver::SolveWithin(strand, target, left, left.Total(), MAX_NODES);
    switch (result.status) {
    case levels::SolveStatus::SOLVED:
        // An empty way has no first move to offer, so it ends as UNKNOWN.
        if (result.moves.empty()) break;
        hint.kind = Hint::Kind::MOVE;
        hint.move = result.moves.front();
        hint.movesLeft = static_cast<int32_t>(result.moves.size());
        return hint;
    case levels::SolveStatus::UNSOLVABLE:
        hint.kind = Hint::Kind::DEAD_END;
        return hint;
    // Neither status proves a dead end, so the player is not told the level is lost.
    case levels::SolveStatus::OUT_OF_RANGE:
    case levels::SolveStatus::GAVE_UP:
        break;
    }
    hint.kind = Hint::Kind::UNKNOWN;
    return hint;
}

std::vector<levels::Move> HintFinder::ShortestWay(const DNA& strand, const DNA& target,
                                                  const levels::Budget& left) {
    const levels::SolveResult result =
        levels::Solver::SolveWithin(strand, target, left, left.Total(), MAX_NODES);
    if (result.status != levels::SolveStatus::SOLVED) return {};
    return result.moves;
}
