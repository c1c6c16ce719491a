/*
 * Limits, checks and parses moves. CheckMove tests the budget first, then the position against
 * MaxPosition, then the letter, and returns the first fault it meets. ParseMove looks only at the
 * text, so a parsed move can still be refused by CheckMove for a given strand.
 */
#include "game/puzzle/MoveRules.h"

#include <charconv>

namespace levels {

int32_t MaxPosition(Mutation kind, size_t length) {
    const int32_t n = static_cast<int32_t>(length);
    switch (kind) {
    case Mutation::INS:
        return n;
    case Mutation::DEL:
    case Mutation::SUB:
        return n - 1;
    case Mutation::INV:
        // An inversion also touches pos + 1, so 5 letters give 3 as the last start.
        return n >= 2 ? n - 2 : -1;
    }
    return -1;
}

MoveFault CheckMove(const DNA& strand, const Move& move, const Budget& remaining) {
    const int32_t kind = static_cast<int32_t>(move.kind);
    if (kind < 0 || kind >= MUTATION_COUNT || remaining[move.kind] <= 0) return MoveFault::SPENT;
    // A limit of -1 refuses even position 0. Passing this test is what keeps the strand[move.pos]
    // read below in bounds.
    if (static_cast<int64_t>(move.pos) > MaxPosition(move.kind, strand.size())) return MoveFault::POSITION;
    if (move.kind == Mutation::INS || move.kind == Mutation::SUB) {
        const int32_t letter = static_cast<int32_t>(move.letter);
        if (letter < 0 || letter >= ACTG_COUNT) return MoveFault::LETTER;
        if (move.kind == Mutation::SUB && strand[move.pos] == move.letter) return MoveFault::LETTER;
    }
    return MoveFault::NONE;
}

std::optional<Move> ParseMove(const std::string& text) {
    if (text.size() < 5 || text[3] != ' ') return std::nullopt;
    Move move;
    const std::string id = text.substr(0, 3);
    bool found = false;
    for (int32_t k = 0; k < MUTATION_COUNT; ++k) {
        if (MutationShortId(static_cast<Mutation>(k)) == id) {
            move.kind = static_cast<Mutation>(k);
            found = true;
        }
    }
    if (!found) return std::nullopt;
    const bool withLetter = move.kind == Mutation::INS || move.kind == Mutation::SUB;
    const char* begin = text.data() + 4;
    const char* end = text.data() + text.size();
    // A leading zero is accepted only when it is the whole number: "del 0" passes, "del 04" does
    // not.
    if (begin == end || *begin < '0' || *begin > '9' ||
        (*begin == '0' && begin + 1 != end && begin[1] != ' '))
        return std::nullopt;
    auto [ptr, ec] = std::from_chars(begin, end, move.pos);
    // A number too large for move.pos ends here.
    if (ec != std::errc()) return std::nullopt;
    if (!withLetter) return ptr == end ? std::optional<Move>(move) : std::nullopt;
    // Exactly a space and one letter must remain, as " C" does after the number in "ins 0 C".
    if (end - ptr != 2 || ptr[0] != ' ') return std::nullopt;
    for (int32_t l = 0; l < ACTG_COUNT; ++l) {
        if (ACTGToChar(static_cast<ACTG>(l)) == std::string(1, ptr[1])) {
            move.letter = static_cast<ACTG>(l);
            return move;
        }
    }
    return std::nullopt;
}

} // namespace levels
