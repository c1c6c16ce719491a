#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// One parameter of a statement: every value from outside reaches the database this way, never
// inside the SQL text.
struct SqlParam {
    enum class Kind { INTEGER, TEXT, BLOB };
    Kind kind = Kind::TEXT;
    int64_t integer = 0;
    std::string text; // TEXT and BLOB

    SqlParam(int64_t value) : kind(Kind::INTEGER), integer(value) {}
    SqlParam(int32_t value) : kind(Kind::INTEGER), integer(value) {}
    SqlParam(std::string value) : kind(Kind::TEXT), text(std::move(value)) {}
    SqlParam(const char* value) : kind(Kind::TEXT), text(value) {}
    static SqlParam Blob(std::string bytes) {
        SqlParam param(std::move(bytes));
        param.kind = Kind::BLOB;
        return param;
    }
};

// Rows of text cells (a blob column gives its bytes); a null reads as "" with null set.
struct SqlRow {
    std::vector<std::string> cells;
    std::vector<bool> nulls;

    const std::string& Text(size_t column) const { return cells.at(column); }
    int64_t Integer(size_t column) const;
    bool Null(size_t column) const { return nulls.at(column); }
};
using SqlRows = std::vector<SqlRow>;

// A database session of one engine. The queries are written once (SqlStore) in the SQL both
// engines share, with parameters named $1, $2, ...; what differs (transactions, the migration lock,
// scripts) is here. Errors are thrown as SqlError; Broken() then tells whether the session is lost.
class SqlConnection {
  public:
    virtual ~SqlConnection() = default;

    virtual const char* Kind() const = 0; // "sqlite", "postgresql"
    // Rows of the statement; statements without rows answer none. The number of rows a write changed
    // is Changes().
    virtual SqlRows Exec(const std::string& sql, const std::vector<SqlParam>& params) = 0;
    virtual int64_t Changes() const = 0;
    // A transaction that writes: SQLite takes the write lock at once (BEGIN IMMEDIATE), so two
    // writers never deadlock upgrading a read lock.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    // Several statements without parameters: the schema's migrations.
    virtual void Script(const std::string& sql) = 0;
    // Holds off every other process's migrations until Finish or Abort, and makes them one
    // transaction (an advisory lock on PostgreSQL, the write lock on SQLite).
    virtual void LockMigrations() = 0;
    virtual void FinishMigrations() = 0;
    virtual void AbortMigrations() noexcept = 0;
    // The session is lost (the server went away); the next statement connects again.
    virtual bool Broken() const { return false; }
};

struct SqlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
