#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the server keeps, behind one interface with one implementation per database engine
// (SqliteStore, PgStore). A Store is one database session, used by one thread at a time (the
// StorePool gives each worker its own). Failures are thrown as SqlError.
struct StorePlayer {
    std::string id;
    std::string name;
    int32_t variant = 0;
    int64_t createdMs = 0;
    int64_t seenMs = 0;
};

struct StoreSave {
    int64_t version = 0;
    int64_t playTime = 0; // seconds
    int64_t progress = 0;
    std::string description;
    int64_t modifiedMs = 0;
    std::string sha256; // hex digest of bytes
    std::string bytes;
};

struct StoreSaveWrite {
    enum class Outcome {
        WRITTEN,   // a new version
        UNCHANGED, // the stored copy has the same bytes: a retried write
        STALE,     // the write named another version (or created a slot that exists)
    };
    Outcome outcome = Outcome::STALE;
    std::optional<StoreSave> stored; // the slot after the call; none for a stale write to no slot
};

struct StoreDailyOutcome {
    bool improved = false; // this time became the player's best of the day
    int64_t bestMs = 0;
    int64_t rank = 0; // 1 is the fastest; ties share a rank
    int64_t of = 0;   // players with a result that day
    int32_t streak = 0;
    int32_t bestStreak = 0;
};

struct StoreBoardRow {
    int64_t rank = 0;
    std::string player;
    std::string name;
    int64_t score = 0;
};

// A board read as one answer asks it: count rows from the from-th, or around the player's own.
// player "" reads without one (around then finds nothing).
struct StoreBoardRead {
    std::string player;
    bool around = false;
    int64_t from = 1;
    int32_t count = 20;
};

struct StoreBoardPage {
    int64_t total = 0; // rows on the whole board
    std::vector<StoreBoardRow> rows;
    std::optional<StoreBoardRow> me; // the player's row; none without one on the board
};

struct StoreAchievement {
    std::string id;
    int32_t steps = 0;
    int64_t unlockedMs = 0; // 0: locked
};

struct StoreEvent {
    int64_t receivedMs = 0;
    int64_t clientMs = 0;
    std::string player; // "" without a token
    std::string session;
    std::string build;
    std::string name;
    std::string paramsJson;
    std::string userPropertiesJson;
};

class Store {
  public:
    virtual ~Store() = default;

    virtual const char* Kind() const = 0;
    virtual int32_t SchemaVersion() = 0;

    // Players and their devices. A token is known by its hash only.
    // False when the id is taken, or the creation key (the hash of a client's key for this request,
    // "" for none) already made a player.
    virtual bool CreatePlayer(const StorePlayer& player, const std::string& tokenHash,
                              const std::string& creationKeyHash = "") = 0;
    virtual std::optional<std::string> PlayerOfCreationKey(const std::string& creationKeyHash) = 0;
    virtual std::optional<StorePlayer> PlayerByToken(const std::string& tokenHash) = 0;
    virtual void TouchPlayer(const std::string& player, int64_t nowMs) = 0;
    virtual void AddDevice(const std::string& player, const std::string& tokenHash, int64_t nowMs) = 0;
    virtual void SetName(const std::string& player, const std::string& name) = 0;
    // Gives a player without a variant this one; a player's variant, once given, stays.
    virtual void SetVariantOnce(const std::string& player, int32_t variant) = 0;
    // Everything of the player: devices, codes, saves, results, streak, achievements, events.
    virtual void DeletePlayer(const std::string& player) = 0;

    // Link codes, known by their hash; a claim uses the code up.
    virtual void PutLinkCode(const std::string& codeHash, const std::string& player, int64_t expiresMs,
                             int64_t nowMs) = 0;
    virtual std::optional<std::string> TakeLinkCode(const std::string& codeHash, int64_t nowMs) = 0;

    // Cloud slots. expectedVersion is the version the write replaces, 0 to create the slot. The
    // newest `keep` versions stay in the history.
    virtual std::optional<StoreSave> GetSave(const std::string& player, const std::string& slot) = 0;
    virtual StoreSaveWrite PutSave(const std::string& player, const std::string& slot,
                                   int64_t expectedVersion, const StoreSave& save, int32_t keep) = 0;
    virtual std::vector<int64_t> SaveVersions(const std::string& player, const std::string& slot) = 0;

    // Daily results: the best time of each player and day (days counted from 1970-01-01), and the
    // streak of consecutive days with a result.
    virtual StoreDailyOutcome SubmitDaily(int64_t day, const std::string& player, int64_t timeMs,
                                          const std::string& moves, int64_t nowMs) = 0;
    // A day's board (best times, lowest first) and the streak board (best streaks, highest first);
    // ties share a rank, 1 plus the better rows. One statement each.
    virtual StoreBoardPage DailyBoard(int64_t day, const StoreBoardRead& read) = 0;
    virtual StoreBoardPage StreakBoard(const StoreBoardRead& read) = 0;

    // Parts of a board read.
    int64_t DailyTotal(int64_t day) { return DailyBoard(day, {"", false, 1, 0}).total; }
    std::vector<StoreBoardRow> DailyRows(int64_t day, int64_t from, int32_t count) {
        return DailyBoard(day, {"", false, from, count}).rows;
    }
    // count rows around the player's own (none when the player has no result).
    std::vector<StoreBoardRow> DailyAround(int64_t day, const std::string& player, int32_t count) {
        return DailyBoard(day, {player, true, 1, count}).rows;
    }
    std::optional<StoreBoardRow> DailyRow(int64_t day, const std::string& player) {
        return DailyBoard(day, {player, false, 1, 0}).me;
    }
    int64_t StreakTotal() { return StreakBoard({"", false, 1, 0}).total; }
    std::vector<StoreBoardRow> StreakRows(int64_t from, int32_t count) {
        return StreakBoard({"", false, from, count}).rows;
    }
    std::vector<StoreBoardRow> StreakAround(const std::string& player, int32_t count) {
        return StreakBoard({player, true, 1, count}).rows;
    }
    std::optional<StoreBoardRow> StreakRow(const std::string& player) {
        return StreakBoard({player, false, 1, 0}).me;
    }

    // Achievements only move forward: steps never go down, an unlock is never taken back.
    virtual std::vector<StoreAchievement> Achievements(const std::string& player) = 0;
    virtual void MergeAchievements(const std::string& player,
                                   const std::vector<StoreAchievement>& updates) = 0;

    // An atomic counter: the value before this call's increment (0 for the first call).
    virtual int64_t TakeCounter(const std::string& name) = 0;
    // Moves the counter up to value when it is below (a count taken over from elsewhere).
    virtual void RaiseCounter(const std::string& name, int64_t value) = 0;

    virtual void AddEvents(const std::vector<StoreEvent>& events) = 0;
    virtual int64_t EventCount() = 0;

    // Whole tables, for moving a store to another engine (CopyStore). Rows are the table's
    // columns as text (a blob as its bytes), in a fixed order; an import adds them in one
    // transaction to a table that must not hold them yet.
    using Row = std::vector<std::string>;
    static const std::vector<std::string>& Tables();
    virtual void ExportRows(const std::string& table, const std::function<void(const Row&)>& row) = 0;
    virtual void ImportRows(const std::string& table, const std::vector<Row>& rows) = 0;
};

// Copies everything of one store into an empty other (quarn-server --copy-to), a table at a time
// in batches; answers the rows copied.
int64_t CopyStore(Store& from, Store& to);
