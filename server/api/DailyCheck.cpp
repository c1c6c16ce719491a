/*
 * Replays a client's moves on a copy of the day's start strand and reports the first fault found.
 * Each move is parsed, checked against the current strand and the remaining counts, and only then
 * applied. The end strand is compared once all moves have passed, and the time is judged last, so
 * a wrong solution is reported as such whatever its time.
 */
#include "server/api/DailyCheck.h"

#include "game/puzzle/MoveRules.h"

DailyVerdict DailyCheck::Check(const DailyLevel& level, const std::vector<std::string>& moves,
                               int64_t timeMs) {
    DailyVerdict verdict;
    // Strand and budget are copies, since the level is shared between requests and must stay as it
    // is.
    DNA strand = level.left;
    levels::Budget remaining = level.budget;
    for (size_t i = 0; i < moves.size(); ++i) {
        verdict.moveIndex = static_cast<int32_t>(i);
        const std::optional<levels::Move> move = levels::ParseMove(moves[i]);
        if (!move) {
            verdict.fault = DailyVerdict::Fault::SYNTAX;
            verdict.message = "move " + std::to_string(i) + " is not a move";
            return verdict;
        }
        switch (levels::CheckMove(strand, *move, remaining)) {
        case levels::MoveFault::NONE:
            break;
        case levels::MoveFault::SPENT:
            verdict.fault = DailyVerdict::Fault::ILLEGAL;
            verdict.message = "move " + std::to_string(i) + ": none of that kind left";
            return verdict;
        case levels::MoveFault::POSITION:
            verdict.fault = DailyVerdict::Fault::ILLEGAL;
            verdict.message = "move " + std::to_string(i) + ": position outside the strand";
            return verdict;
        case levels::MoveFault::LETTER:
            verdict.fault = DailyVerdict::Fault::ILLEGAL;
            verdict.message = "move " + std::to_string(i) + ": that letter changes nothing";
            return verdict;
        }
        // Reached only when CheckMove found no fault. Strand and count change together, so the
        // next move is judged on what this one left.
        Mutate(strand, move->kind, move->pos, move->letter);
        --remaining[move->kind];
    }
    // The faults below belong to no single move, so they carry the move count as their index;
    // success sets it back to -1.
    verdict.moveIndex = static_cast<int32_t>(moves.size());
    if (strand != level.right) {
        verdict.fault = DailyVerdict::Fault::UNSOLVED;
        verdict.message = "the moves do not end on the target";
        return verdict;
    }
    // Five moves need 2000 ms: 1999 is too fast, 2000 passes. A negative time fails here even with
    // no moves.
    if (timeMs < MIN_MS_PER_MOVE * static_cast<int64_t>(moves.size())) {
        verdict.fault = DailyVerdict::Fault::TOO_FAST;
        verdict.message = "faster than " + std::to_string(MIN_MS_PER_MOVE) + " ms a move";
        return verdict;
    }
    if (timeMs > MAX_MS) {
        verdict.fault = DailyVerdict::Fault::TOO_SLOW;
        verdict.message = "longer than a day";
        return verdict;
    }
    verdict.moveIndex = -1;
    return verdict;
}
