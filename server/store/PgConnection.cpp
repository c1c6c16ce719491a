/*
 * Runs SQL over a single libpqxx connection and hands rows back as strings with null flags. Exec
 * prepares each distinct statement text once per session, and Script sends plain SQL; both join
 * the transaction opened by Begin, or take effect at once without one. When the connection is
 * lost, the session and its prepared names are dropped together, and the next Exec, Begin or
 * Script connects again. Library failures reach the caller as SqlError. Migrations run between
 * LockMigrations and either FinishMigrations or AbortMigrations.
 */
#include "server/store/PgConnection.h"

#include <pqxx/pqxx>

namespace {

// bytea in PostgreSQL's hex input form, so every parameter travels as text.
std::string HexBytea(const std::string& bytes) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + bytes.size() * 2);
    for (unsigned char c : bytes) {
        // High half first: byte 0xAB becomes "ab".
        text += DIGITS[c >> 4];
        text += DIGITS[c & 15];
    }
    return text;
}

// The type id PostgreSQL reports for bytea columns, by which Exec knows which cells to decode back
// to raw bytes.
constexpr pqxx::oid BYTEA_OID = 17;

} // namespace

// The order of members matters: work is declared last, so it is destroyed first, while the
// connection it has to abort on still exists.
struct PgConnection::Session {
    explicit Session(const std::string& uri) : connection(uri) {}
    pqxx::connection connection;
    std::unique_ptr<pqxx::work> work;
};

PgConnection::PgConnection(std::string uri, int statementTimeoutMs)
    : _uri(std::move(uri)), _statementTimeoutMs(statementTimeoutMs) {
    _Connect();
}

PgConnection::~PgConnection() {
    Rollback();
}

void PgConnection::_Connect() {
    try {
        // Prepared statements live in the server's session, so names from an earlier one mean
        // nothing to the new one.
        _prepared.clear();
        _session = std::make_unique<Session>(_uri);
        // Outside a transaction the SETs last for the whole session. This object must be gone
        // before a work can start, since libpqxx allows one transaction object at a time on a
        // connection.
        pqxx::nontransaction setup(_session->connection);
        setup.exec("SET statement_timeout = " + std::to_string(_statementTimeoutMs));
        // Every statement is prepared once and written so that one plan suits all its parameters
        // (index lookups and short index ranges), so it is planned once instead of at each call; a
        // board read would otherwise spend as long planning as running. Compiling plans to machine
        // code only pays on long analytical queries, never on these.
        setup.exec("SET plan_cache_mode = force_generic_plan");
        setup.exec("SET jit = off");
    } catch (const std::exception& e) {
        _Lost();
        throw SqlError(std::string("cannot connect to PostgreSQL: ") + e.what());
    }
}

// An open transaction goes with the session. Commit then throws, and the caller has to start over
// from Begin.
void PgConnection::_Lost() noexcept {
    _session.reset();
    _prepared.clear();
}

SqlRows PgConnection::Exec(const std::string& sql, const std::vector<SqlParam>& params) {
    if (!_session) _Connect();
    std::vector<std::string> values;
    values.reserve(params.size());
    for (const SqlParam& param : params) {
        switch (param.kind) {
        case SqlParam::Kind::INTEGER:
            values.push_back(std::to_string(param.integer));
            break;
        case SqlParam::Kind::TEXT:
            values.push_back(param.text);
            break;
        case SqlParam::Kind::BLOB:
            values.push_back(HexBytea(param.text));
            break;
        }
    }
    try {
        auto known = _prepared.find(sql);
        if (known == _prepared.end()) {
            // Entries are added one by one and cleared all at once, so the map's size gives an
            // unused name: q0, q1 and so on. A failed prepare adds no entry.
            const std::string name = "q" + std::to_string(_prepared.size());
            _session->connection.prepare(name, sql);
            known = _prepared.emplace(sql, name).first;
        }
        pqxx::result result;
        if (_session->work) {
            result = _session->work->exec_prepared(known->second, pqxx::prepare::make_dynamic_params(values));
        } else {
            // Each statement commits by itself here, so there is nothing to commit afterwards.
            pqxx::nontransaction once(_session->connection);
            result = once.exec_prepared(known->second, pqxx::prepare::make_dynamic_params(values));
        }
        // Set by Exec alone; Script leaves the earlier count in place.
        _changes = result.affected_rows();
        SqlRows rows;
        rows.reserve(result.size());
        for (const pqxx::row& source : result) {
            SqlRow row;
            for (const pqxx::field& field : source) {
                // Runs parallel to cells: a NULL also gets an empty cell, and only this flag tells
                // it from an empty string.
                row.nulls.push_back(field.is_null());
                if (field.is_null())
                    row.cells.emplace_back();
                else if (field.type() == BYTEA_OID)
                    row.cells.push_back(pqxx::binarystring(field).str());
                else
                    row.cells.emplace_back(field.c_str(), field.size());
            }
            rows.push_back(std::move(row));
        }
        return rows;
    } catch (const pqxx::broken_connection& e) {
        _Lost();
        throw SqlError(std::string("PostgreSQL connection lost: ") + e.what());
    } catch (const std::exception& e) {
        // An ordinary SQL error, such as a violated constraint, keeps the session and its prepared
        // statements. Inside a transaction, PostgreSQL then refuses further statements until
        // Rollback.
        if (_session && !_session->connection.is_open()) _Lost();
        throw SqlError(e.what());
    }
}

void PgConnection::Begin() {
    if (!_session) _Connect();
    try {
        // Beginning while a transaction is open fails, and the handler below then drops the
        // session along with the first transaction.
        _session->work = std::make_unique<pqxx::work>(_session->connection);
    } catch (const std::exception& e) {
        _Lost();
        throw SqlError(e.what());
    }
}

void PgConnection::Commit() {
    // No reconnecting here: a fresh session would have nothing to commit, and success would be a
    // lie.
    if (!_session || !_session->work) throw SqlError("no transaction to commit");
    try {
        _session->work->commit();
        _session->work.reset();
    } catch (const std::exception& e) {
        // An unknown outcome (the server went away during COMMIT) is a failure to the caller, who
        // retries: every write is idempotent or guarded by a version.
        _session->work.reset();
        if (!_session->connection.is_open()) _Lost();
        throw SqlError(e.what());
    }
}

void PgConnection::Rollback() noexcept {
    try {
        // Destroying an uncommitted work aborts it; without one this does nothing.
        if (_session) _session->work.reset();
    } catch (...) {
        _Lost();
    }
}

// Takes no parameters and prepares nothing, so one string may hold several statements separated by
// semicolons.
void PgConnection::Script(const std::string& sql) {
    if (!_session) _Connect();
    try {
        if (_session->work) {
            _session->work->exec(sql);
        } else {
            pqxx::nontransaction once(_session->connection);
            once.exec(sql);
        }
    } catch (const std::exception& e) {
        if (!_session->connection.is_open()) _Lost();
        throw SqlError(e.what());
    }
}

void PgConnection::LockMigrations() {
    // Waits until the lock is free, within the statement timeout. The lock belongs to the session,
    // not the transaction, so it outlasts commit and rollback and must be released explicitly.
    Script("SELECT pg_advisory_lock(" + std::to_string(MIGRATION_LOCK) + ")");
    Begin();
}

void PgConnection::FinishMigrations() {
    // Committed before unlocking, so the next holder sees the finished migrations. If this throws,
    // the lock is still held unless the session was lost, and AbortMigrations releases it.
    Commit();
    Script("SELECT pg_advisory_unlock(" + std::to_string(MIGRATION_LOCK) + ")");
}

void PgConnection::AbortMigrations() noexcept {
    // Must come first: a transaction with a failed statement would refuse the unlock as well.
    Rollback();
    try {
        Script("SELECT pg_advisory_unlock(" + std::to_string(MIGRATION_LOCK) + ")");
    } catch (...) {
        // A lost session has released its advisory locks already.
    }
}
