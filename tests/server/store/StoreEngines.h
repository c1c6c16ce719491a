/*
 * Gives the store tests one interface over SQLite and PostgreSQL. Prepare must succeed before the
 * other calls, since it sets the directory or URI that Session and Raw connect to. Session opens a
 * store, while Raw gives a bare connection to the same database for SQL that goes around the
 * store.
 */
#pragma once

#include "server/store/PgStore.h"
#include "server/store/SqliteConnection.h"
#include "server/store/SqliteStore.h"
#include "tests/server/support/PgCluster.h"

#include <filesystem>
#include <memory>
#include <string>

// The engines the store suite runs on: each test gets a fresh database and opens sessions on it.
struct SqliteEngine {
    static constexpr const char* NAME = "sqlite";
    std::filesystem::path dir;

    bool Prepare(std::string&) {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quarn-store-XXXXXX";
        if (!mkdtemp(pattern)) return false;
        dir = pattern;
        return true;
    }
    std::string Path() const { return (dir / SqliteStore::FILE_NAME).string(); }
    std::unique_ptr<Store> Session() const { return std::make_unique<SqliteStore>(Path()); }
    std::unique_ptr<SqlConnection> Raw() const { return std::make_unique<SqliteConnection>(Path()); }
    // An empty database again.
    void Reset() {
        // Errors of the removal are ignored, but creating the directory again throws if it fails.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir);
    }
    ~SqliteEngine() {
        std::error_code ec;
        // dir is empty when Prepare was not called or failed, and then there is nothing to remove.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

struct PgEngine {
    static constexpr const char* NAME = "postgresql";
    std::string uri;

    // why is filled only when the result is false, and the macro below prints it as the reason for
    // the skip or failure.
    bool Prepare(std::string& why) {
        PgCluster& cluster = PgCluster::Shared();
        if (!cluster.Available()) {
            why = cluster.Why();
            return false;
        }
        uri = cluster.NewDatabase();
        return true;
    }
    std::unique_ptr<Store> Session() const { return std::make_unique<PgStore>(uri); }
    std::unique_ptr<SqlConnection> Raw() const { return std::make_unique<PgConnection>(uri); }
    // Switches to another new database instead of emptying the present one, so sessions opened
    // earlier stay on the old one.
    void Reset() { uri = PgCluster::Shared().NewDatabase(); }
};

// Skips (or, with QUARN_REQUIRE_SERVICES=1, fails) when the engine is not installed.
#define QUARN_PREPARE_ENGINE(engine)                                                                         \
    do {                                                                                                     \
        std::string why;                                                                                     \
        if (!(engine).Prepare(why)) {                                                                        \
            if (PgCluster::Required()) FAIL() << "required service missing: " << why;                        \
            GTEST_SKIP() << "skipped: " << why;                                                              \
        }                                                                                                    \
    } while (false)
