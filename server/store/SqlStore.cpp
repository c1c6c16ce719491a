/*
 * Keeps players, saves, daily results, streaks, achievements, events and counters in one SQL
 * database, over a single session the store owns. Construction migrates the schema before any
 * other call can run. Writes of several statements run inside a Transaction, and conflicts are
 * found by asking Changes() right after a guarded INSERT or UPDATE. Results also maintain count
 * tables beside the rows they count, which the two boards read to rank players, so a change to one
 * must reach the other in the same transaction. Those writers share one order of row locks:
 * result, streak, streak counts, seconds, minutes.
 */
#include "server/store/SqlStore.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <sstream>

namespace {

// Rolls back unless committed, so an exception leaves nothing half-written.
class Transaction {
  public:
    // If Begin throws, the object was never built, so its destructor runs no Rollback.
    explicit Transaction(SqlConnection& sql) : _sql(sql) { _sql.Begin(); }
    ~Transaction() {
        if (!_done) _sql.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        // Set before the call, so the destructor does not roll back after a Commit that throws.
        _done = true;
        _sql.Commit();
    }

  private:
    SqlConnection& _sql;
    bool _done = false;
};

// Cells are taken by position, so this must change together with SAVE_COLUMNS.
StoreSave SaveFrom(const SqlRow& row) {
    StoreSave save;
    save.version = row.Integer(0);
    save.playTime = row.Integer(1);
    save.progress = row.Integer(2);
    save.description = row.Text(3);
    save.modifiedMs = row.Integer(4);
    save.sha256 = row.Text(5);
    save.bytes = row.Text(6);
    return save;
}

// The columns of each table as a copy moves them; the blob columns travel as bytes. The events'
// own ids are left to the target, in the same order.
struct TableColumns {
    const char* name;
    const char* columns;
    const char* order;
    // Counted from 0 within columns: in saves, player is 0 and bytes is 8.
    int blobColumn; // -1: none
};
constexpr TableColumns TABLE_COLUMNS[] = {
    {"players", "id, name, variant, created_ms, seen_ms", "id", -1},
    {"devices", "token_hash, player, kind, created_ms, revoked", "token_hash", -1},
    {"link_codes", "code_hash, player, expires_ms", "code_hash", -1},
    {"creation_keys", "key_hash, player, created_ms", "key_hash", -1},
    {"saves", "player, slot, version, play_time, progress, description, modified_ms, sha256, bytes",
     "player, slot", 8},
    {"save_history", "player, slot, version, play_time, progress, description, modified_ms, sha256, bytes",
     "player, slot, version", 8},
    {"daily_results", "day, player, best_ms, moves, submitted_ms", "day, player", -1},
    {"daily_buckets", "day, bucket, players", "day, bucket", -1},
    {"daily_minutes", "day, minute, players", "day, minute", -1},
    {"streaks", "player, current_run, best_run, last_day", "player", -1},
    {"streak_counts", "best_run, shard, players", "best_run, shard", -1},
    {"achievements", "player, id, steps, unlocked_ms", "player, id", -1},
    {"events", "received_ms, client_ms, player, session, build, name, params, user_properties", "id", -1},
    {"counters", "name, value", "name", -1},
};

// Table names cannot be bound as parameters, so the copy's SQL takes its names from this table
// alone, and an unknown name throws before any SQL is built.
const TableColumns& Columns(const std::string& table) {
    for (const TableColumns& known : TABLE_COLUMNS)
        if (table == known.name) return known;
    throw SqlError("no table " + table);
}

// A length's count may sit in any of its shards: only their sum counts. Sessions take turns.
int64_t NextShard() {
    // Atomic, since stores may be constructed on several threads. The first store gets shard 0,
    // and the numbers wrap around after STREAK_SHARDS.
    static std::atomic<int64_t> sessions = 0;
    return sessions++ % SqlStore::STREAK_SHARDS;
}

const char* const SAVE_COLUMNS = "version, play_time, progress, description, modified_ms, sha256, bytes";

} // namespace

// The daily board lists minutes before seconds because SqlBoard wants the coarsest counts first.
// The widths must agree with the divisions in _CountTime and with the literal 60000 and 1000 in
// DeletePlayer, or ranks drift from the rows.
SqlStore::SqlStore(std::unique_ptr<SqlConnection> connection, const std::string& schema)
    : _sql(std::move(connection)), _shard(NextShard()),
      _daily({"daily_results",
              "best_ms",
              "day",
              "=",
              true,
              {{"daily_minutes", "minute", MINUTE_MS}, {"daily_buckets", "bucket", BUCKET_MS}}}),
      _streak({"streaks", "best_run", "best_run", ">=", false, {{"streak_counts", "best_run", 1}}}) {
    _Migrate(schema);
}

// Splits the schema at its marker lines: "-- version 1", "A", "-- version 2", "B" gives {1, "A\n"}
// and {2, "B\n"}. Text before the first marker is dropped.
std::vector<std::pair<int32_t, std::string>> SqlStore::Versions(const std::string& schema) {
    static const std::string MARK = "-- version ";
    std::vector<std::pair<int32_t, std::string>> versions;
    std::istringstream lines(schema);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, MARK.size(), MARK) == 0) {
            int32_t number = 0;
            const char* begin = line.data() + MARK.size();
            auto [ptr, ec] = std::from_chars(begin, line.data() + line.size(), number);
            // The number must end the line, so a trailing space or carriage return throws. Numbers
            // run 1, 2, 3 without gaps, which lets _Migrate compare a version with the size of the
            // list.
            if (ec != std::errc() || ptr != line.data() + line.size() ||
                number != (versions.empty() ? 1 : versions.back().first + 1))
                throw SqlError("schema: bad version line: " + line);
            versions.emplace_back(number, "");
        } else if (!versions.empty()) {
            versions.back().second += line + "\n";
        }
    }
    return versions;
}

void SqlStore::_Migrate(const std::string& schema) {
    const auto versions = Versions(schema);
    // Taken before the version is read, so a process that waited here sees what the other one
    // applied and skips it. It stands outside the try because a failed lock leaves nothing to
    // abort.
    _sql->LockMigrations();
    try {
        _sql->Script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        SqlRows current = _Exec("SELECT max(version) FROM schema_version", {});
        // max() over an empty table still answers one row, holding a null: a new database is at
        // version 0.
        const int64_t at = current.empty() || current[0].Null(0) ? 0 : current[0].Integer(0);
        if (at > static_cast<int64_t>(versions.size()))
            throw SqlError("the database's schema version " + std::to_string(at) +
                           " is newer than this program's " + std::to_string(versions.size()));
        // A database at 3 with a program at 5 runs 4 and then 5, recording a row for both. They
        // share the migration transaction, so a failure in 5 undoes 4 as well.
        for (const auto& [number, text] : versions) {
            if (number <= at) continue;
            _sql->Script(text);
            _Exec("INSERT INTO schema_version (version) VALUES ($1)", {number});
        }
        _sql->FinishMigrations();
    } catch (...) {
        _sql->AbortMigrations();
        throw;
    }
}

int32_t SqlStore::SchemaVersion() {
    SqlRows rows = _Exec("SELECT max(version) FROM schema_version", {});
    return rows.empty() || rows[0].Null(0) ? 0 : static_cast<int32_t>(rows[0].Integer(0));
}

// Returns false when the creation key was used before or the id is taken. Both returns leave the
// transaction uncommitted, so a key inserted just before an id collision is rolled back and can be
// used again with another id.
bool SqlStore::CreatePlayer(const StorePlayer& player, const std::string& tokenHash,
                            const std::string& creationKeyHash) {
    Transaction tx(*_sql);
    if (!creationKeyHash.empty()) {
        _Exec("INSERT INTO creation_keys (key_hash, player, created_ms) VALUES ($1, $2, $3) "
              "ON CONFLICT (key_hash) DO NOTHING",
              {creationKeyHash, player.id, player.createdMs});
        // A duplicate key makes DO NOTHING change 0 rows instead of throwing, which would end the
        // transaction on PostgreSQL.
        if (_sql->Changes() != 1) return false;
    }
    _Exec("INSERT INTO players (id, name, variant, created_ms, seen_ms) VALUES ($1, $2, $3, $4, $5) "
          "ON CONFLICT (id) DO NOTHING",
          {player.id, player.name, player.variant, player.createdMs, player.seenMs});
    if (_sql->Changes() != 1) return false;
    _Exec("INSERT INTO devices (token_hash, player, kind, created_ms) VALUES ($1, $2, 'first', $3)",
          {tokenHash, player.id, player.createdMs});
    tx.Commit();
    return true;
}

// After CreatePlayer answers false for a key, this tells the cases apart: a player means the key
// was already used, nothing means the id was taken.
std::optional<std::string> SqlStore::PlayerOfCreationKey(const std::string& creationKeyHash) {
    SqlRows rows = _Exec("SELECT player FROM creation_keys WHERE key_hash = $1", {creationKeyHash});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
}

// A revoked device answers nothing, just like an unknown token.
std::optional<StorePlayer> SqlStore::PlayerByToken(const std::string& tokenHash) {
    SqlRows rows = _Exec("SELECT p.id, p.name, p.variant, p.created_ms, p.seen_ms FROM devices d "
                         "JOIN players p ON p.id = d.player WHERE d.token_hash = $1 AND d.revoked = 0",
                         {tokenHash});
    if (rows.empty()) return std::nullopt;
    StorePlayer player;
    player.id = rows[0].Text(0);
    player.name = rows[0].Text(1);
    player.variant = static_cast<int32_t>(rows[0].Integer(2));
    player.createdMs = rows[0].Integer(3);
    player.seenMs = rows[0].Integer(4);
    return player;
}

// The time only moves forward: a call arriving late with an older nowMs changes nothing.
void SqlStore::TouchPlayer(const std::string& player, int64_t nowMs) {
    _Exec("UPDATE players SET seen_ms = $2 WHERE id = $1 AND seen_ms < $2", {player, nowMs});
}

void SqlStore::AddDevice(const std::string& player, const std::string& tokenHash, int64_t nowMs) {
    _Exec("INSERT INTO devices (token_hash, player, kind, created_ms) VALUES ($1, $2, 'linked', $3)",
          {tokenHash, player, nowMs});
}

void SqlStore::SetName(const std::string& player, const std::string& name) {
    _Exec("UPDATE players SET name = $2 WHERE id = $1", {player, name});
}

// Variant 0 stands for not yet chosen, so the first nonzero value stays and later calls change
// nothing.
void SqlStore::SetVariantOnce(const std::string& player, int32_t variant) {
    _Exec("UPDATE players SET variant = $2 WHERE id = $1 AND variant = 0", {player, variant});
}

// The two updates that set a column to itself change no data but lock the player's rows, so a
// concurrent result cannot move a count in between. The counts must be lowered before
// daily_results and streaks are deleted, since they are found through those rows: a best_ms of
// 61500 leaves bucket 61 and minute 1.
void SqlStore::DeletePlayer(const std::string& player) {
    // Rows in the order a result takes them: the player's results and streak, then the counts.
    static const char* const STATEMENTS[] = {
        "DELETE FROM devices WHERE player = $1",
        "DELETE FROM creation_keys WHERE player = $1",
        "DELETE FROM link_codes WHERE player = $1",
        "DELETE FROM saves WHERE player = $1",
        "DELETE FROM save_history WHERE player = $1",
        "UPDATE daily_results SET best_ms = best_ms WHERE player = $1",
        "UPDATE streaks SET last_day = last_day WHERE player = $1",
        nullptr, // the streak's count
        "UPDATE daily_buckets SET players = players - 1 WHERE EXISTS (SELECT 1 FROM daily_results r "
        "WHERE r.player = $1 AND r.day = daily_buckets.day AND r.best_ms / 1000 = daily_buckets.bucket)",
        "UPDATE daily_minutes SET players = players - 1 WHERE EXISTS (SELECT 1 FROM daily_results r "
        "WHERE r.player = $1 AND r.day = daily_minutes.day AND r.best_ms / 60000 = daily_minutes.minute)",
        "DELETE FROM daily_results WHERE player = $1",
        "DELETE FROM streaks WHERE player = $1",
        "DELETE FROM achievements WHERE player = $1",
        "DELETE FROM events WHERE player = $1",
        "DELETE FROM players WHERE id = $1",
    };
    Transaction tx(*_sql);
    for (const char* statement : STATEMENTS) {
        if (statement) {
            _Exec(statement, {player});
        } else {
            // Handled in code because the count goes to this store's own shard. The streak row is
            // already locked, so best_run holds until the commit.
            const SqlRows streak = _Exec("SELECT best_run FROM streaks WHERE player = $1", {player});
            if (!streak.empty()) _CountBestRun(streak[0].Integer(0), -1);
        }
    }
    tx.Commit();
}

// The expiry boundary matches TakeLinkCode: a code with expiresMs 1000 is live at 999 and dead at
// 1000.
void SqlStore::PutLinkCode(const std::string& codeHash, const std::string& player, int64_t expiresMs,
                           int64_t nowMs) {
    Transaction tx(*_sql);
    // One live code per player: a new one replaces the last, and dead ones go with it.
    _Exec("DELETE FROM link_codes WHERE player = $1 OR expires_ms <= $2", {player, nowMs});
    _Exec("INSERT INTO link_codes (code_hash, player, expires_ms) VALUES ($1, $2, $3)",
          {codeHash, player, expiresMs});
    tx.Commit();
}

// Finding and using up the code is one statement, so of two callers with the same code only one
// gets the player. An expired code answers nothing and its row stays until a later PutLinkCode
// clears it.
std::optional<std::string> SqlStore::TakeLinkCode(const std::string& codeHash, int64_t nowMs) {
    SqlRows rows = _Exec("DELETE FROM link_codes WHERE code_hash = $1 AND expires_ms > $2 RETURNING player",
                         {codeHash, nowMs});
    if (rows.empty()) return std::nullopt;
    return rows[0].Text(0);
}

std::optional<StoreSave> SqlStore::GetSave(const std::string& player, const std::string& slot) {
    SqlRows rows =
        _Exec(std::string("SELECT ") + SAVE_COLUMNS + " FROM saves WHERE player = $1 AND slot = $2",
              {player, slot});
    if (rows.empty()) return std::nullopt;
    return SaveFrom(rows[0]);
}

// Writes only if the caller knew the current version, with expectedVersion 0 meaning that no save
// exists yet. The result is WRITTEN, UNCHANGED or STALE, and the latter two return without a
// commit.
StoreSaveWrite SqlStore::PutSave(const std::string& player, const std::string& slot, int64_t expectedVersion,
                                 const StoreSave& save, int32_t keep) {
    StoreSaveWrite result;
    Transaction tx(*_sql);
    std::optional<StoreSave> stored = GetSave(player, slot);
    // Comes before the version test, so a client that repeats an upload after losing the answer
    // gets UNCHANGED rather than STALE. Only the hash and bytes are compared: a new description or
    // play time alone is not stored.
    if (stored && stored->sha256 == save.sha256 && stored->bytes == save.bytes) {
        result.outcome = StoreSaveWrite::Outcome::UNCHANGED;
        result.stored = std::move(stored);
        return result;
    }
    // The order follows the placeholders $1 to $9. The version is last because the INSERT has no
    // $9 and passes the list without its final element.
    const std::vector<SqlParam> values = {player,           slot,
                                          save.playTime,    save.progress,
                                          save.description, save.modifiedMs,
                                          save.sha256,      SqlParam::Blob(save.bytes),
                                          expectedVersion};
    if (!stored && expectedVersion == 0) {
        _Exec("INSERT INTO saves (player, slot, play_time, progress, description, modified_ms, sha256, "
              "bytes, version) "
              "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 1) ON CONFLICT (player, slot) DO NOTHING",
              std::vector<SqlParam>(values.begin(), values.end() - 1));
    } else if (stored && stored->version == expectedVersion) {
        // The version is tested again in the statement itself, so a writer that got in after
        // GetSave makes this change 0 rows.
        _Exec("UPDATE saves SET version = version + 1, play_time = $3, progress = $4, description = $5, "
              "modified_ms = $6, sha256 = $7, bytes = $8 WHERE player = $1 AND slot = $2 AND version = $9",
              values);
    }
    // Changes() alone is not enough: with version 3 stored and 2 expected, neither statement ran
    // and it may still speak of an earlier one. The other two tests catch that case.
    if (_sql->Changes() != 1 || (stored && stored->version != expectedVersion) ||
        (!stored && expectedVersion != 0)) {
        result.outcome = StoreSaveWrite::Outcome::STALE;
        result.stored = stored ? std::move(stored) : std::nullopt;
        return result;
    }
    StoreSave written = save;
    // Agrees with both statements: the INSERT stores 1 for an expected 0, the UPDATE adds 1 to the
    // expected version.
    written.version = expectedVersion + 1;
    _Exec("INSERT INTO save_history (player, slot, play_time, progress, description, modified_ms, sha256, "
          "bytes, "
          "version) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
          {player, slot, save.playTime, save.progress, save.description, save.modifiedMs, save.sha256,
           SqlParam::Blob(save.bytes), written.version});
    // The history includes the version just written: writing 7 with keep 5 deletes up to 2 and
    // leaves 3 to 7.
    _Exec("DELETE FROM save_history WHERE player = $1 AND slot = $2 AND version <= $3",
          {player, slot, written.version - keep});
    tx.Commit();
    result.outcome = StoreSaveWrite::Outcome::WRITTEN;
    result.stored = std::move(written);
    return result;
}

// Oldest first. The current save is among them, since PutSave copies what it writes into the
// history.
std::vector<int64_t> SqlStore::SaveVersions(const std::string& player, const std::string& slot) {
    std::vector<int64_t> versions;
    for (const SqlRow& row :
         _Exec("SELECT version FROM save_history WHERE player = $1 AND slot = $2 ORDER BY version",
               {player, slot}))
        versions.push_back(row.Integer(0));
    return versions;
}

// Keeps the player's best time for the day, advances the streak on the day's first result, and
// moves the counts to match. A slower or equal time leaves the stored time and moves alone but
// still answers with the player's standing.
StoreDailyOutcome SqlStore::SubmitDaily(int64_t day, const std::string& player, int64_t timeMs,
                                        const std::string& moves, int64_t nowMs) {
    StoreDailyOutcome outcome;
    Transaction tx(*_sql);
    _Exec("INSERT INTO daily_results (day, player, best_ms, moves, submitted_ms) VALUES ($1, $2, $3, $4, $5) "
          "ON CONFLICT (day, player) DO NOTHING",
          {day, player, timeMs, moves, nowMs});
    const bool first = _sql->Changes() == 1;
    std::optional<int64_t> replaced; // the time this one improves on
    if (first) {
        outcome.improved = true;
    } else {
        // Compare and set, so the buckets left are the ones the time was in, even against a
        // concurrent submit of the same player.
        for (;;) {
            const int64_t old =
                _Exec("SELECT best_ms FROM daily_results WHERE day = $1 AND player = $2", {day, player})
                    .at(0)
                    .Integer(0);
            if (old <= timeMs) break;
            _Exec("UPDATE daily_results SET best_ms = $3, moves = $4, submitted_ms = $5 "
                  "WHERE day = $1 AND player = $2 AND best_ms = $6",
                  {day, player, timeMs, moves, nowMs, old});
            // No row changed means another submit replaced the time after it was read. With 9000
            // read, 8500 stored meanwhile and 8000 submitted, the next turn reads 8500 and
            // improves on that, so replaced names the bucket really left.
            if (_sql->Changes() == 1) {
                outcome.improved = true;
                replaced = old;
                break;
            }
        }
    }
    std::optional<std::pair<int64_t, int64_t>> bestRun;
    // A better time on a day already played adds no day, so the streak stays as it is. The result
    // row must already be inserted, because _RunsOf counts days from it.
    if (first) bestRun = _AdvanceStreak(player, day);
    SqlRows best = _Exec("SELECT best_ms FROM daily_results WHERE day = $1 AND player = $2", {day, player});
    SqlRows streak = _Exec("SELECT current_run, best_run FROM streaks WHERE player = $1", {player});
    // The counts last: many results share their rows, each held from here to the commit.
    if (bestRun) {
        // The pair is the old and new longest run: {3, 4} takes one player from 3 and adds one to
        // 4. An old value of 0 means a new streak row, which was not counted before.
        if (bestRun->first > 0) _CountBestRun(bestRun->first, -1);
        _CountBestRun(bestRun->second, 1);
    }
    if (outcome.improved) _CountTime(day, timeMs, replaced);
    tx.Commit();
    outcome.bestMs = best.at(0).Integer(0);
    if (!streak.empty()) {
        outcome.streak = static_cast<int32_t>(streak[0].Integer(0));
        outcome.bestStreak = static_cast<int32_t>(streak[0].Integer(1));
    }
    // Read after the commit, so the count rows are no longer held while ranking. Rank and total
    // may therefore include results that others committed meanwhile.
    const StoreBoardPage board = DailyBoard(day, {player, false, 1, 0});
    outcome.rank = board.me ? board.me->rank : 0;
    outcome.of = board.total;
    return outcome;
}

// Returns the longest run before and after if it grew, otherwise nothing, so the caller knows
// which counts to move.
std::optional<std::pair<int64_t, int64_t>> SqlStore::_AdvanceStreak(const std::string& player, int64_t day) {
    // The row's lock first: under it every day committed before is seen, so of two results of
    // one player at once the second counts the first's day too.
    for (;;) {
        _Exec("UPDATE streaks SET last_day = last_day WHERE player = $1", {player});
        if (_sql->Changes() == 1) break;
        _Exec("INSERT INTO streaks (player, current_run, best_run, last_day) VALUES ($1, 1, 1, $2) "
              "ON CONFLICT (player) DO NOTHING",
              {player, day});
        // If another session inserted the row first, this changes 0 rows and the loop goes back to
        // lock that row.
        if (_sql->Changes() == 1) return std::pair<int64_t, int64_t>{0, 1};
    }
    const SqlRows rows =
        _Exec("SELECT current_run, best_run, last_day FROM streaks WHERE player = $1", {player});
    const int64_t current = rows.at(0).Integer(0), best = rows.at(0).Integer(1), last = rows.at(0).Integer(2);
    int64_t nextCurrent = 0, nextBest = 0, nextLast = last;
    if (day > last) {
        // With last at 10, day 11 extends the run, while day 13 starts again at 1.
        nextCurrent = day == last + 1 ? current + 1 : 1;
        nextBest = std::max(best, nextCurrent);
        nextLast = day;
    } else {
        // A day before the last one (yesterday's level sent after today's) may join two runs.
        const auto [recounted, longest] = _RunsOf(player);
        // With days 10 and 12 stored, a late 11 joins them and the recount gives a current run of
        // 3. The last day stays 12.
        nextCurrent = recounted;
        nextBest = std::max(best, longest);
    }
    _Exec("UPDATE streaks SET current_run = $2, best_run = $3, last_day = $4 WHERE player = $1",
          {player, nextCurrent, nextBest, nextLast});
    if (nextBest == best) return std::nullopt;
    return std::pair<int64_t, int64_t>{best, nextBest};
}

// Walks the days newest first and returns the run ending at the latest day and the longest one.
// Days 12, 11, 9, 8, 7 give {2, 3}: 9 does not precede 11, so it ends the current run and starts
// another. No days give {0, 0}.
std::pair<int64_t, int64_t> SqlStore::_RunsOf(const std::string& player) {
    SqlRows days = _Exec("SELECT day FROM daily_results WHERE player = $1 ORDER BY day DESC", {player});
    int64_t current = 0, run = 0, longest = 0, previous = 0;
    bool inFirstRun = true;
    for (const SqlRow& row : days) {
        const int64_t day = row.Integer(0);
        run = run > 0 && day == previous - 1 ? run + 1 : 1;
        if (run == 1 && previous != 0) inFirstRun = false;
        if (inFirstRun) current = run;
        longest = std::max(longest, run);
        previous = day;
    }
    return {current, longest};
}

// Adds change, 1 or -1, to this store's shard. A player counted by another session may leave
// through this one, so a single shard can go below zero while the sum stays right.
void SqlStore::_CountBestRun(int64_t bestRun, int64_t change) {
    // Runs only grow, so the old one's row comes first: every transaction takes count rows in
    // one order.
    _Exec("INSERT INTO streak_counts (best_run, shard, players) VALUES ($1, $2, $3) "
          "ON CONFLICT (best_run, shard) DO UPDATE SET players = streak_counts.players + $3",
          {bestRun, _shard, change});
}

StoreBoardPage SqlStore::DailyBoard(int64_t day, const StoreBoardRead& read) {
    return _daily.Read(*_sql, day, read);
}

StoreBoardPage SqlStore::StreakBoard(const StoreBoardRead& read) {
    // The scope is tested as best_run >= 1, which takes in the whole board, since a streak row
    // starts with a best run of 1 and that never falls.
    return _streak.Read(*_sql, 1, read);
}

void SqlStore::_CountTime(int64_t day, int64_t timeMs, std::optional<int64_t> oldMs) {
    // Every transaction takes count rows in one order (seconds before minutes, the lower first:
    // a new best is lower than the old), so two never deadlock.
    const char* const SECONDS =
        "INSERT INTO daily_buckets (day, bucket, players) VALUES ($1, $2, $3) "
        "ON CONFLICT (day, bucket) DO UPDATE SET players = daily_buckets.players + $3";
    const char* const MINUTES =
        "INSERT INTO daily_minutes (day, minute, players) VALUES ($1, $2, $3) "
        "ON CONFLICT (day, minute) DO UPDATE SET players = daily_minutes.players + $3";
    // Going from 61200 to 59500 adds one to second 59 and takes one from 61, then does the same
    // for minutes 0 and 1. Within one second the two changes cancel out.
    _Exec(SECONDS, {day, timeMs / BUCKET_MS, 1});
    if (oldMs) _Exec(SECONDS, {day, *oldMs / BUCKET_MS, -1});
    // From 61200 to 60500 the second changes but the minute stays 1, so the minute row, shared by
    // more players, is not locked at all.
    if (oldMs && *oldMs / MINUTE_MS == timeMs / MINUTE_MS) return;
    _Exec(MINUTES, {day, timeMs / MINUTE_MS, 1});
    if (oldMs) _Exec(MINUTES, {day, *oldMs / MINUTE_MS, -1});
}

std::vector<StoreAchievement> SqlStore::Achievements(const std::string& player) {
    std::vector<StoreAchievement> list;
    for (const SqlRow& row :
         _Exec("SELECT id, steps, unlocked_ms FROM achievements WHERE player = $1 ORDER BY id", {player})) {
        StoreAchievement achievement;
        achievement.id = row.Text(0);
        achievement.steps = static_cast<int32_t>(row.Integer(1));
        achievement.unlockedMs = row.Integer(2);
        list.push_back(std::move(achievement));
    }
    return list;
}

// Merging the same update twice changes nothing more. Steps keep the higher value and the first
// nonzero unlock time stays: 5 steps with time 0, merged with 3 steps at 1000, give 5 at 1000, and
// a later 2000 is ignored.
void SqlStore::MergeAchievements(const std::string& player, const std::vector<StoreAchievement>& updates) {
    Transaction tx(*_sql);
    for (const StoreAchievement& update : updates) {
        _Exec("INSERT INTO achievements (player, id, steps, unlocked_ms) VALUES ($1, $2, $3, $4) "
              "ON CONFLICT (player, id) DO UPDATE SET "
              "steps = CASE WHEN excluded.steps > achievements.steps THEN excluded.steps ELSE "
              "achievements.steps END, "
              "unlocked_ms = CASE WHEN achievements.unlocked_ms = 0 THEN excluded.unlocked_ms "
              "ELSE achievements.unlocked_ms END",
              {player, update.id, update.steps, update.unlockedMs});
    }
    tx.Commit();
}

// The row holds the next number to give: a new counter stores 1 and returns 0, and the following
// call returns 1. One statement both raises and reads it, so two sessions cannot take the same
// number.
int64_t SqlStore::TakeCounter(const std::string& name) {
    SqlRows rows = _Exec("INSERT INTO counters (name, value) VALUES ($1, 1) ON CONFLICT (name) "
                         "DO UPDATE SET value = counters.value + 1 RETURNING value",
                         {name});
    return rows.at(0).Integer(0) - 1;
}

// Makes value the next number TakeCounter gives, unless the counter is already there or beyond:
// raising 5 to 9 makes the next take 9, raising it to 3 does nothing.
void SqlStore::RaiseCounter(const std::string& name, int64_t value) {
    _Exec("INSERT INTO counters (name, value) VALUES ($1, $2) ON CONFLICT (name) "
          "DO UPDATE SET value = excluded.value WHERE counters.value < excluded.value",
          {name, value});
}

// The batch is stored whole or not at all, so a caller can send it again after an exception before
// the commit.
void SqlStore::AddEvents(const std::vector<StoreEvent>& events) {
    Transaction tx(*_sql);
    for (const StoreEvent& event : events) {
        _Exec("INSERT INTO events (received_ms, client_ms, player, session, build, name, params, "
              "user_properties) "
              "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
              {event.receivedMs, event.clientMs, event.player, event.session, event.build, event.name,
               event.paramsJson, event.userPropertiesJson});
    }
    tx.Commit();
}

int64_t SqlStore::EventCount() {
    return _Exec("SELECT count(*) FROM events", {}).at(0).Integer(0);
}

// The whole table is read into memory before the first callback. Cells come in the order of
// known.columns, which is the order ImportRows expects, and a null arrives as "".
void SqlStore::ExportRows(const std::string& table, const std::function<void(const Row&)>& row) {
    const TableColumns& known = Columns(table);
    // Text on both engines: JSON columns leave PostgreSQL as their text, numbers as decimals.
    for (const SqlRow& source : _Exec(
             std::string("SELECT ") + known.columns + " FROM " + known.name + " ORDER BY " + known.order, {}))
        row(source.cells);
}

void SqlStore::ImportRows(const std::string& table, const std::vector<Row>& rows) {
    const TableColumns& known = Columns(table);
    std::string placeholders;
    // The first row sets the number of placeholders for the whole call, so the rows must have
    // equal width. With no rows the statement is built but not run.
    const size_t columns = rows.empty() ? 0 : rows[0].size();
    // Three columns give "$1, $2, $3".
    for (size_t i = 1; i <= columns; ++i)
        placeholders += (i > 1 ? ", $" : "$") + std::to_string(i);
    const std::string sql =
        std::string("INSERT INTO ") + known.name + " (" + known.columns + ") VALUES (" + placeholders + ")";
    // One transaction for the call: a row that fails takes the earlier ones back with it.
    Transaction tx(*_sql);
    for (const Row& row : rows) {
        // Numbers are bound as text and left to the database to convert. Only the blob column is
        // marked, so its bytes are not taken for text.
        std::vector<SqlParam> params;
        for (size_t i = 0; i < row.size(); ++i)
            params.push_back(static_cast<int>(i) == known.blobColumn ? SqlParam::Blob(row[i])
                                                                     : SqlParam(row[i]));
        _Exec(sql, params);
    }
    tx.Commit();
}
