#pragma once

#include <cstdint>
#include <string>
#include <vector>

class kvUILayoutableNode;
class kvUIPopup;

// A leaderboard as the player sees it: a title, then one row per player with the rank, the name
// and the score, the player's own row in white and marked, the others in grey. The rows past
// MAX_ROWS are left out, but the player's own row always shows (last, after a gap mark).
struct LeaderboardPopup {
    static constexpr const char* NAME = "leaderboard";
    static constexpr size_t MAX_ROWS = 10;
    static constexpr float X = 6;
    static constexpr float WIDTH = 110;
    static constexpr float RANK_WIDTH = 16;
    // Space between the rank and the name, and the wider one that keeps a name clear of the score.
    static constexpr float GAP = 3;
    static constexpr float SCORE_GAP = 5;
    // More letters than the narrowest glyphs put in a row: a longer name is cut before it is laid
    // out.
    static constexpr size_t MAX_NAME_LETTERS = 64;

    struct Row {
        int32_t rank = 0;
        std::string name;
        std::string value;
        bool mine = false;
    };

    // The rows that show, in order; a row of rank 0 stands for the gap before the player's own.
    static std::vector<Row> Visible(const std::vector<Row>& rows);
    // `note`: a grey line under the title (the board is the last one read, not current).
    static kvUILayoutableNode* CreateNode(const std::string& title, const std::vector<Row>& rows,
                                          const std::string& note = "");
    static kvUIPopup* Show(const std::string& title, const std::vector<Row>& rows,
                           const std::string& note = "");
    // A time in milliseconds as "m:ss.d".
    // The width a row's name may take: all that its rank and its score leave.
    static float NameWidth(const std::string& value);
    static std::string FormatTime(uint64_t milliseconds);
};
