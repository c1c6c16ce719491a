#pragma once

#include "server/store/SqlConnection.h"

#include <map>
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

    sqlite3* _db = nullptr;
    std::map<std::string, sqlite3_stmt*> _statements;
    int64_t _changes = 0;
};
