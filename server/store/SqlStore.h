#pragma once

#include "server/store/SqlBoard.h"
#include "server/store/SqlConnection.h"
#include "server/store/Store.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The Store over a SQL session. Both engines run the same queries (upserts with ON CONFLICT,
// RETURNING, row values); only the schema's text differs, and it is brought up to date when the
// store opens, under the migration lock, so processes starting together apply each version once.
class SqlStore : public Store {
  public:
    // The schema: sections "-- version N" in increasing order.
    SqlStore(std::unique_ptr<SqlConnection> connection, const std::string& schema);

    // The versions of a schema text, in order. A malformed text (versions out of order) throws.
    static std::vector<std::pair<int32_t, std::string>> Versions(const std::string& schema);

    const char* Kind() const override { return _sql->Kind(); }
    int32_t SchemaVersion() override;

    bool CreatePlayer(const StorePlayer& player, const std::string& tokenHash,
                      const std::string& creationKeyHash) override;
    std::optional<std::string> PlayerOfCreationKey(const std::string& creationKeyHash) override;
    std::optional<StorePlayer> PlayerByToken(const std::string& tokenHash) override;
    void TouchPlayer(const std::string& player, int64_t nowMs) override;
    void AddDevice(const std::string& player, const std::string& tokenHash, int64_t nowMs) override;
    void SetName(const std::string& player, const std::string& name) override;
    void SetVariantOnce(const std::string& player, int32_t variant) override;
    void DeletePlayer(const std::string& player) override;

    void PutLinkCode(const std::string& codeHash, const std::string& player, int64_t expiresMs,
                     int64_t nowMs) override;
    std::optional<std::string> TakeLinkCode(const std::string& codeHash, int64_t nowMs) override;

    std::optional<StoreSave> GetSave(const std::string& player, const std::string& slot) override;
    StoreSaveWrite PutSave(const std::string& player, const std::string& slot, int64_t expectedVersion,
                           const StoreSave& save, int32_t keep) override;
    std::vector<int64_t> SaveVersions(const std::string& player, const std::string& slot) override;

    StoreDailyOutcome SubmitDaily(int64_t day, const std::string& player, int64_t timeMs,
                                  const std::string& moves, int64_t nowMs) override;
    StoreBoardPage DailyBoard(int64_t day, const StoreBoardRead& read) override;
    StoreBoardPage StreakBoard(const StoreBoardRead& read) override;

    std::vector<StoreAchievement> Achievements(const std::string& player) override;
    void MergeAchievements(const std::string& player, const std::vector<StoreAchievement>& updates) override;

    int64_t TakeCounter(const std::string& name) override;
    void RaiseCounter(const std::string& name, int64_t value) override;

    void AddEvents(const std::vector<StoreEvent>& events) override;
    int64_t EventCount() override;

    void ExportRows(const std::string& table, const std::function<void(const Row&)>& row) override;
    void ImportRows(const std::string& table, const std::vector<Row>& rows) override;

    // A day's board counts its players by second and by minute of their best time.
    static constexpr int64_t BUCKET_MS = 1000;
    static constexpr int64_t MINUTE_MS = 60 * BUCKET_MS;
    static constexpr int64_t STREAK_SHARDS = 8; // rows per streak length that sessions count in

  private:
    void _Migrate(const std::string& schema);
    SqlRows _Exec(const std::string& sql, const std::vector<SqlParam>& params) {
        return _sql->Exec(sql, params);
    }
    // A best time enters the day's counts, or moves there from the old one.
    void _CountTime(int64_t day, int64_t timeMs, std::optional<int64_t> oldMs);
    // The best run before and after, when it changed (0 before: a new streak).
    std::optional<std::pair<int64_t, int64_t>> _AdvanceStreak(const std::string& player, int64_t day);
    std::pair<int64_t, int64_t> _RunsOf(const std::string& player); // the current and the longest
    void _CountBestRun(int64_t bestRun, int64_t change);

    std::unique_ptr<SqlConnection> _sql;
    int64_t _shard; // where this session counts streaks
    SqlBoard _daily;
    SqlBoard _streak;
};
