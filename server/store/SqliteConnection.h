#pragma once

#include "server/store/SqlConnection.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A session of the embedded store: one file in WAL mode (":memory:" for a private database that
// lives as long as the session), with a busy timeout, so concurrent writers of the same file wait
// their turn rather than fail. Statements are prepared once and kept.
class SqliteConnection : public SqlConnection {
  public:
    static constexpr int BUSY_TIMEOUT_MS = 5000;

    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const char* Kind() const override { return "sqlite"; }
    SqlRows Exec(const std::string& sql, const std::vector<SqlParam>& params) override;
    int64_t Changes() const override { return _changes; }
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    void Script(const std::string& sql) override;
    void LockMigrations() override { Begin(); }
    void FinishMigrations() override { Commit(); }
    void AbortMigrations() noexcept override { Rollback(); }

  private:
    [[noreturn]] void _Fail(const std::string& what) const;
    sqlite3_stmt* _Prepared(const std::string& sql);

    // Writers of one file in this process take turns on a mutex: SQLite's own busy wait sleeps in
    // steps of up to 100 ms, which a queue of writers turns into long waits. The busy timeout is
    // left for other processes.
    std::shared_ptr<std::mutex> _writers;
    std::unique_lock<std::mutex> _writing;
    sqlite3* _db = nullptr;
    std::map<std::string, sqlite3_stmt*> _statements;
    int64_t _changes = 0;
};
