#pragma once

#include "server/store/SqlConnection.h"

#include <map>
#include <memory>
#include <string>

// A session of PostgreSQL through libpqxx: every statement prepared once per session and run
// with its parameters bound, under a statement timeout. A lost session (the server restarted)
// fails the statement under way and connects again on the next one.
class PgConnection : public SqlConnection {
  public:
    static constexpr int DEFAULT_STATEMENT_TIMEOUT_MS = 5000;
    // The advisory lock that serialises migrations between processes.
    static constexpr int64_t MIGRATION_LOCK = 0x5155'4152'4e00; // "QUARN"

    // uri: a libpq connection string or URI, "postgresql:///quarn", "host=/run/postgresql dbname=quarn".
    PgConnection(std::string uri, int statementTimeoutMs = DEFAULT_STATEMENT_TIMEOUT_MS);
    ~PgConnection() override;

    const char* Kind() const override { return "postgresql"; }
    SqlRows Exec(const std::string& sql, const std::vector<SqlParam>& params) override;
    int64_t Changes() const override { return _changes; }
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    void Script(const std::string& sql) override;
    void LockMigrations() override;
    void FinishMigrations() override;
    void AbortMigrations() noexcept override;
    bool Broken() const override { return !_session; }

  private:
    void _Connect();
    void _Lost() noexcept;

    std::string _uri;
    int _statementTimeoutMs;
    struct Session; // libpqxx's connection and open transaction, known to the source only
    std::unique_ptr<Session> _session;
    std::map<std::string, std::string> _prepared; // SQL text to statement name, for this session
    int64_t _changes = 0;
};
