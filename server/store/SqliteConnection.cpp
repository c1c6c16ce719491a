/*
 * Runs SQL on one SQLite session and copies result rows out as strings. Exec compiles a statement
 * on first use, keeps it by its text, then binds and steps it. Sessions opened on the same path
 * share a mutex: Begin holds it until Commit or Rollback, while a write outside a transaction
 * holds it for one Exec. Script bypasses both the kept statements and the mutex.
 */
#include "server/store/SqliteConnection.h"

#include <sqlite3.h>

namespace {
// One writers' mutex per database file (or memory database name) of the process.
std::shared_ptr<std::mutex> WritersOf(const std::string& path) {
    static std::mutex registry;
    static std::map<std::string, std::weak_ptr<std::mutex>> mutexes;
    std::lock_guard<std::mutex> lock(registry);
    // The map holds weak pointers, so only sessions keep a mutex alive; a new path, or one whose
    // sessions have all closed, gives null here.
    std::shared_ptr<std::mutex> found = mutexes[path].lock();
    if (!found) {
        found = std::make_shared<std::mutex>();
        mutexes[path] = found;
    }
    return found;
}

// SQLite keeps memory statistics under one mutex of the process, which every allocation of every
// session takes: sessions on several threads would take turns at it. Set before SQLite starts.
void TurnOffMemoryStatistics() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}
} // namespace

SqliteConnection::SqliteConnection(const std::string& path) : _writers(WritersOf(path)) {
    TurnOffMemoryStatistics();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed; the text is copied first.
        std::string error = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw SqlError("cannot open " + path + ": " + error);
    }
    sqlite3_busy_timeout(_db, BUSY_TIMEOUT_MS);
    sqlite3_extended_result_codes(_db, 1);
    try {
        // WAL lets readers go on while one writer commits; NORMAL still survives a killed process.
        Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    } catch (...) {
        // A file that is no database: no destructor runs for a constructor that throws.
        sqlite3_close(_db);
        _db = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
    for (auto& [sql, statement] : _statements)
        sqlite3_finalize(statement);
    sqlite3_close(_db);
}

void SqliteConnection::_Fail(const std::string& what) const {
    throw SqlError(what + ": " + sqlite3_errmsg(_db));
}

sqlite3_stmt* SqliteConnection::_Prepared(const std::string& sql) {
    auto found = _statements.find(sql);
    if (found != _statements.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK)
        _Fail("cannot prepare " + sql);
    _statements.emplace(sql, statement);
    return statement;
}

SqlRows SqliteConnection::Exec(const std::string& sql, const std::vector<SqlParam>& params) {
    sqlite3_stmt* statement = _Prepared(sql);
    // A kept statement must be reset before it can be bound again; clearing drops the previous
    // call's values, so a parameter not supplied reads as NULL.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (size_t i = 0; i < params.size(); ++i) {
        // params[0] binds to $1, params[1] to $2; a value whose number the SQL does not mention is
        // skipped.
        const std::string name = "$" + std::to_string(i + 1);
        const int index = sqlite3_bind_parameter_index(statement, name.c_str());
        if (index == 0) continue;
        const SqlParam& param = params[i];
        int result = SQLITE_OK;
        switch (param.kind) {
        case SqlParam::Kind::INTEGER:
            result = sqlite3_bind_int64(statement, index, param.integer);
            break;
        case SqlParam::Kind::TEXT:
            // SQLITE_STATIC makes SQLite read the caller's bytes in place, which works because
            // params outlives the stepping below.
            result = sqlite3_bind_text64(statement, index, param.text.data(), param.text.size(),
                                         SQLITE_STATIC, SQLITE_UTF8);
            break;
        case SqlParam::Kind::BLOB:
            result =
                sqlite3_bind_blob64(statement, index, param.text.data(), param.text.size(), SQLITE_STATIC);
            break;
        }
        if (result != SQLITE_OK) _Fail("cannot bind " + name);
    }
    // A write outside a transaction of ours takes its turn for the statement's length.
    std::unique_lock<std::mutex> turn;
    // After Begin this session already owns the mutex, and locking it again could deadlock.
    if (!_writing.owns_lock() && !sqlite3_stmt_readonly(statement))
        turn = std::unique_lock<std::mutex>(*_writers);
    SqlRows rows;
    const int columns = sqlite3_column_count(statement);
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            std::string error = sqlite3_errmsg(_db);
            sqlite3_reset(statement);
            throw SqlError(error + " in " + sql);
        }
        SqlRow row;
        for (int c = 0; c < columns; ++c) {
            const int type = sqlite3_column_type(statement, c);
            // NULL and empty text both become an empty cell; this flag tells them apart.
            row.nulls.push_back(type == SQLITE_NULL);
            if (type == SQLITE_BLOB) {
                const void* bytes = sqlite3_column_blob(statement, c);
                const int size = sqlite3_column_bytes(statement, c);
                row.cells.emplace_back(bytes ? static_cast<const char*>(bytes) : "",
                                       static_cast<size_t>(size));
            } else {
                // Numbers are converted to text here, so 42 arrives as "42"; the size is asked
                // afterwards because it counts the converted bytes.
                const unsigned char* text = sqlite3_column_text(statement, c);
                const int size = sqlite3_column_bytes(statement, c);
                row.cells.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                                       static_cast<size_t>(size));
            }
        }
        rows.push_back(std::move(row));
    }
    // A SELECT leaves SQLite's count of the last INSERT, UPDATE or DELETE as it was.
    _changes = sqlite3_changes64(_db);
    sqlite3_reset(statement);
    return rows;
}

void SqliteConnection::Begin() {
    // Held locally until BEGIN succeeds: if that throws, the mutex is released and _writing stays
    // empty.
    std::unique_lock<std::mutex> turn(*_writers);
    Script("BEGIN IMMEDIATE");
    _writing = std::move(turn);
}

void SqliteConnection::Commit() {
    try {
        Script("COMMIT");
    } catch (const SqlError&) {
        // A failed COMMIT can leave the transaction open, so it is ended and the mutex freed
        // before the error goes on.
        Rollback();
        throw;
    }
    if (_writing.owns_lock()) _writing.unlock();
}

void SqliteConnection::Rollback() noexcept {
    // SQLite may have rolled back by itself after an error; autocommit is then on again and
    // ROLLBACK would fail. The mutex is freed only afterwards, so the next writer finds no open
    // transaction.
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (_writing.owns_lock()) _writing.unlock();
}

void SqliteConnection::Script(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "failed";
        sqlite3_free(error);
        throw SqlError(text);
    }
}
