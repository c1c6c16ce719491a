#pragma once
// The daily level played by the keys, for the runs that reach its win.
#include "game_GameRun.h"

#include "game/daily/DailyLevel.h"
#include "game/puzzle/ACTG.h"
#include "game/puzzle/Move.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace e2e {

// Plays the day's level by the keys along its shortest solution: the mutation's key, the position
// by Down presses (Down then Up for the first one, so that the focus reaches the confirm button),
// Enter, then the letter's key.
inline void playSolution(GameRun& game, const DailyLevel& level) {
    for (const levels::Move& move : level.solution) {
        const std::string keys[] = {"i", "d", "s", "v"};
        game.key(keys[static_cast<int>(move.kind)]);
        game.wait(0.3);
        if (move.pos == 0) {
            game.key("down");
            game.key("up");
        }
        for (uint32_t i = 0; i < move.pos; ++i)
            game.key("down");
        game.key("enter");
        game.wait(0.3);
        if (move.kind == Mutation::INS || move.kind == Mutation::SUB) {
            std::string letter = ACTGToChar(move.letter);
            letter[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(letter[0])));
            game.key(letter);
            game.wait(0.3);
        }
    }
}

// The canvas row of the strands' top rung: the highest edge of a letter shown on either strand
// (0 when none is).
inline double strandsTop(const Scene& scene) {
    double top = 0;
    for (const char* strandName : {"player_dna", "target_dna"})
        for (const SceneNode& letter : scene.all([&](const SceneNode& n) {
                 return n.shown && n.hasBox() && n.box(2) > 0 &&
                        n.path.rfind(std::string(strandName) + "/", 0) == 0;
             }))
            top = std::max(top, letter.box(1) + letter.box(3));
    return top;
}

} // namespace e2e
