/*
 * Checks leaderboards from the ranking rules up to the desktop account that feeds them. A submit
 * keeps a player's better score and, in the file store, rewrites the board's text file whole;
 * Ranked sorts on reading, so the order in the file is not the order of the ranks. Store objects
 * share nothing but the directory, which is how separate runs of the game see each other's scores.
 * Damaged lines, oversized files and a directory in a file's place each have their own treatment,
 * shown by comparing the files byte for byte.
 */
#include "platform/online/BoardStore.h"
#include "platform/online/DesktopPlayGames.h"

#include "kvlib/online/kvGPGServices.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Binary mode keeps CR and LF as given. The temporary stream closes at the end of the statement,
// so the file is complete when the function returns.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Submit {
    const char* player;
    uint64_t score;
};

// "rank player score" per row.
std::vector<std::string> Rows(const std::vector<BoardRow>& rows) {
    std::vector<std::string> out;
    for (const BoardRow& row : rows)
        out.push_back(std::to_string(row.rank) + " " + row.entry.player + " " +
                      std::to_string(row.entry.score));
    return out;
}

// A rank is one more than the number of players with a strictly better score. In the tie case di
// with 5 is first, bo and cy with 10 share rank 2, and al with 20 has three players ahead and so
// gets 4.
TEST(BoardStore, KeepsEachPlayersBestAndRanksWithSharedRanksForTies) {
    struct Case {
        const char* name;
        bool lowerIsBetter;
        std::vector<Submit> submits;
        std::vector<std::string> ranked;
    } cases[] = {
        {"times: the lowest first, a slower retry kept out",
         true,
         {{"bob", 8700}, {"alice", 4800}, {"bob", 9100}},
         {"1 alice 4800", "2 bob 8700"}},
        {"times: a faster retry replaces the old one",
         true,
         {{"bob", 8700}, {"alice", 4800}, {"bob", 3000}},
         {"1 bob 3000", "2 alice 4800"}},
        {"streaks: the highest first, a lower one kept out",
         false,
         {{"alice", 2}, {"bob", 5}, {"alice", 1}},
         {"1 bob 5", "2 alice 2"}},
        {"ties share a rank, in the order of the names; the next rank skips",
         true,
         {{"cy", 10}, {"bo", 10}, {"al", 20}, {"di", 5}},
         {"1 di 5", "2 bo 10", "2 cy 10", "4 al 20"}},
        {"a board nobody sent to is empty", true, {}, {}},
    };
    for (const Case& c : cases) {
        // The cases use the same board name, so each needs an empty store.
        MemoryBoardStore store;
        // Submit also returns true when the older score stays: the result means the score was
        // dealt with, not that it is a new best.
        for (const Submit& s : c.submits)
            EXPECT_TRUE(store.Submit("daily-2026-12-26", s.player, s.score, c.lowerIsBetter)) << c.name;
        EXPECT_EQ(Rows(store.Ranked("daily-2026-12-26", c.lowerIsBetter)), c.ranked) << c.name;
    }
}

// A board id becomes part of a file name and a player part of a line "score, tab, name, line
// feed", so a tab or line feed in a name would break the format. The memory store applies the same
// rules. The length limit counts bytes, not letters.
TEST(BoardStore, RefusesBoardIdsThatAreNoFileNamesAndPlayersThatBreakALine) {
    struct Case {
        const char* board;
        std::string player;
        bool kept;
    } cases[] = {
        {"daily-2026-12-26", "alice", true},
        {"../escape", "alice", false},
        {"", "alice", false},
        {"daily", "", false},
        {"daily", "a\tb", false},
        {"daily", "two\nlines", false},
        {"daily", "Zoé 2", true},
        {"daily", std::string(BoardStore::MAX_PLAYER_BYTES, 'W'), true},
        {"daily", std::string(BoardStore::MAX_PLAYER_BYTES + 1, 'W'), false},
        {"daily", std::string(30000, 'W'), false},
    };
    for (const Case& c : cases) {
        MemoryBoardStore store;
        // The brackets make the right side a std::string first; two plain C strings could not be
        // added. Names are cut to 80 bytes to keep a failure message readable.
        const std::string what = c.board + (" / " + c.player.substr(0, 80));
        EXPECT_EQ(store.Submit(c.board, c.player, 1, true), c.kept) << what;
        // Asking for a board with a refused id gives an empty list.
        EXPECT_EQ(store.Ranked(c.board, true).size(), c.kept ? 1u : 0u) << what;
    }
}

class FileBoardStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-boards-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern holds the real path only
        // after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Named but not created: making this folder is left to the store.
        directory = root + "/cloud/boards";
    }
    void TearDown() override {
        // With an error_code the removal does not throw, so the clean-up below still runs.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        // The environment, the installed factory and FileUtils belong to the whole process and
        // would leak into the next test.
        unsetenv("QUARN_GPG_ACCOUNT");
        DesktopPlayGames::ClearFactory();
        engine::FileUtils::reset();
    }
    std::string root, directory;
};

TEST_F(FileBoardStoreTest, TwoStoresOnOneDirectoryRankTogetherAsTwoRunsWould) {
    // Each run of the game has its own store object; the files are what they share.
    {
        FileBoardStore alice(directory);
        ASSERT_TRUE(alice.Submit("daily-2026-12-26", "alice", 4800, true));
    }
    FileBoardStore bob(directory);
    ASSERT_TRUE(bob.Submit("daily-2026-12-26", "bob", 8700, true));
    FileBoardStore reader(directory);
    // This store has submitted nothing, so its rows come from the files. A line holds a score and
    // a name but not which direction is better, so callers pass the same flag to Submit and
    // Ranked.
    EXPECT_EQ(Rows(reader.Ranked("daily-2026-12-26", true)),
              (std::vector<std::string>{"1 alice 4800", "2 bob 8700"}));
    EXPECT_TRUE(std::filesystem::exists(reader.PathOf("daily-2026-12-26")));
}

TEST_F(FileBoardStoreTest, LinesThatDoNotReadAreSkippedAndTheRestOfTheBoardCounts) {
    // The unreadable lines have, in turn, no tab, a letter after the digits, no score, and a
    // number too large for 64 bits.
    const std::string text = "4800\talice\n"
                             "garbage line\n"
                             "12x\tmallory\n"
                             "\tnobody\n"
                             "99999999999999999999999\tbig\n"
                             "5000\talice\n" // a second line of a player: the first stands
                             "8700\tbob\n";
    EXPECT_EQ(FileBoardStore::Decode(text), (std::vector<BoardEntry>{{"alice", 4800}, {"bob", 8700}}));
    // What is written reads back the same.
    const std::vector<BoardEntry> entries{{"alice", 4800}, {"Zoé", 18446744073709551615ull}};
    EXPECT_EQ(FileBoardStore::Decode(FileBoardStore::Encode(entries)), entries);
}

// A submit replaces the file whole: the players it read come back in their order, the new one
// after them, and every line it did not understand after that, byte for byte.
TEST_F(FileBoardStoreTest, ASubmitRewritesTheBoardWithoutLosingALine) {
    // A CR before the line feed is taken as part of the line end and is not written back, while a
    // CR inside a name makes the line unreadable and keeps it as it was, CR LF included. Blank
    // lines and a player's second line are not carried over. In the first case alice is added last
    // in the file but ranks second, as 4000 lies between 3000 and 5000.
    const struct {
        const char* name;
        std::string before;
        std::vector<std::string> ranked;
        std::string after;
    } cases[] = {
        {"CR LF line ends",
         "5000\tplayer2\r\n3000\tplayer3\r\n",
         {"1 player3 3000", "2 alice 4000", "3 player2 5000"},
         "5000\tplayer2\n3000\tplayer3\n4000\talice\n"},
        {"CR LF, the last line without its line feed",
         "5000\tplayer2\r\n3000\tplayer3\r",
         {"1 player3 3000", "2 alice 4000", "3 player2 5000"},
         "5000\tplayer2\n3000\tplayer3\n4000\talice\n"},
        {"lines it does not understand",
         "garbage line\n12x\tmallory\n\tnobody\n99999999999999999999999\tbig\n8700\tbob\n7\ta\rb\r\n",
         {"1 alice 4000", "2 bob 8700"},
         "8700\tbob\n4000\talice\ngarbage "
         "line\n12x\tmallory\n\tnobody\n99999999999999999999999\tbig\n7\ta\rb\r\n"},
        {"a name far longer than an account's",
         "1\t" + std::string(30000, 'W') + "\n",
         {"1 alice 4000"},
         "4000\talice\n1\t" + std::string(30000, 'W') + "\n"},
        {"a second line of a player and blank lines",
         "\n5000\tbob\n\r\n6000\tbob\n",
         {"1 alice 4000", "2 bob 5000"},
         "5000\tbob\n4000\talice\n"},
    };
    for (const auto& c : cases) {
        FileBoardStore store(directory);
        const std::string path = store.PathOf("daily-2026-12-26");
        // Cases share one path; opening the file for writing empties it, so nothing of the case
        // before remains.
        writeText(path, c.before);
        ASSERT_TRUE(store.Submit("daily-2026-12-26", "alice", 4000, true)) << c.name;
        EXPECT_EQ(Rows(store.Ranked("daily-2026-12-26", true)), c.ranked) << c.name;
        EXPECT_EQ(readText(path), c.after) << c.name;
    }
}

// Boards no game of this machine wrote: far too many lines, or one line of megabytes. The file is
// kept aside whole and the board starts again; the largest board that reads still counts.
TEST_F(FileBoardStoreTest, BoardsPastTheSizeOrLineLimitAreKeptAsideAndTheBoardStartsAgain) {
    // Every line has a player of its own, so a board at the limit ranks exactly as many players as
    // it has lines.
    std::string lines;
    for (size_t i = 0; i < FileBoardStore::MAX_LINES; ++i)
        lines += "1\tp" + std::to_string(i) + "\n";
    // The limit is met at MAX_LINES and broken by one more, even if that is a lone "x" without a
    // line feed. The last case has just one line and is refused for its size, a little over 5
    // million bytes.
    const struct {
        const char* name;
        std::string text;
        bool refused;
    } cases[] = {
        {"as many lines as a board may hold", lines, false},
        {"one line more", lines + "1\tlast\n", true},
        {"one line more, without its line feed", lines + "x", true},
        {"one name of 5 MB", "1\t" + std::string(5u << 20, 'W') + "\n", true},
    };
    for (const auto& c : cases) {
        FileBoardStore store(directory);
        const std::string path = store.PathOf("daily-2026-12-26");
        // Also clears the copy the previous case put aside. The folder is made again by hand
        // because the store already exists at this point.
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        writeText(path, c.text);
        // Reading is enough to move an oversized file aside; no submit is needed.
        const size_t ranked = store.Ranked("daily-2026-12-26", true).size();
        const std::string aside = path + FileBoardStore::DAMAGED_SUFFIX;
        if (!c.refused) {
            EXPECT_EQ(ranked, FileBoardStore::MAX_LINES) << c.name;
            EXPECT_FALSE(std::filesystem::exists(aside)) << c.name;
            continue;
        }
        EXPECT_EQ(ranked, 0u) << c.name;
        EXPECT_EQ(readText(aside), c.text) << c.name;
        ASSERT_TRUE(store.Submit("daily-2026-12-26", "alice", 4800, true)) << c.name;
        // Alice alone: nothing of the refused file is merged into the new board.
        EXPECT_EQ(Rows(store.Ranked("daily-2026-12-26", true)), (std::vector<std::string>{"1 alice 4800"}))
            << c.name;
    }
}

// What stands under a board's name but is no board file is never written over.
TEST_F(FileBoardStoreTest, ASubmitLeavesWhatIsNoBoardFileAlone) {
    FileBoardStore store(directory);
    const std::string path = store.PathOf("daily-2026-12-26");
    // A directory with something in it takes the board's name, so replacing it would destroy
    // content.
    std::filesystem::create_directories(path + "/inside");
    // Has to exist before the calls below, since it records what is logged during its lifetime.
    engine::LogCapture log;
    EXPECT_TRUE(store.Ranked("daily-2026-12-26", true).empty());
    EXPECT_FALSE(store.Submit("daily-2026-12-26", "alice", 4800, true));
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
    EXPECT_TRUE(log.contains("the board daily-2026-12-26 is no file")) << log.text();
}

TEST_F(FileBoardStoreTest, TheSignedInDesktopAccountSendsItsScoresToTheBoardsBesideItsSlots) {
    // Set before the account is installed, because the account's boards are placed below this
    // path, in cloud/boards.
    engine::FileUtils::getInstance()->setWritablePath(root + "/");
    setenv("QUARN_GPG_ACCOUNT", "alice", 1);
    std::shared_ptr<DesktopPlayGames> account = DesktopPlayGames::InstallFromEnvironment();
    ASSERT_NE(account, nullptr);
    // Boards listed here rank the highest score first; others, such as the daily times, rank the
    // lowest first.
    account->Update([](DesktopPlayGames::Settings& settings) { settings.higherIsBetter = {"daily-streak"}; });
    std::unique_ptr<kvGPGServices> services = kvGPGServices::Builder().Create();
    ASSERT_NE(services, nullptr);
    account->RunPending(); // the silent sign-in
    ASSERT_TRUE(account->IsSignedIn());
    services->SubmitScore("daily-2026-12-26", 4800);
    services->SubmitScore("daily-streak", 3);
    // On a board where higher is better, 1 does not replace the 3.
    services->SubmitScore("daily-streak", 1);

    std::string shownBoard, shownTo;
    std::vector<BoardRow> shown;
    // Takes the place of a real screen. The board is shown within the ShowLeaderboardUI call, so
    // the captured values can be checked right after it.
    account->SetBoardScreen(
        [&](const std::string& board, const std::vector<BoardRow>& rows, const std::string& player) {
            shownBoard = board;
            shown = rows;
            shownTo = player;
        });
    services->ShowLeaderboardUI("daily-streak", nullptr);
    EXPECT_EQ(shownBoard, "daily-streak");
    EXPECT_EQ(shownTo, "alice");
    EXPECT_EQ(Rows(shown), (std::vector<std::string>{"1 alice 3"}));

    // Signed out, nothing reaches the boards.
    account->SetSignedIn(false);
    // A time of 100 would beat 4800, so the unchanged row below proves that it was not stored.
    services->SubmitScore("daily-2026-12-26", 100);
    FileBoardStore files(directory);
    EXPECT_EQ(Rows(files.Ranked("daily-2026-12-26", true)), (std::vector<std::string>{"1 alice 4800"}));
    // Dropped while the account and the variables its screen callback refers to still exist.
    services.reset();
}

} // namespace
