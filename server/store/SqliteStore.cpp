/*
 * Builds a SqlStore from a new SQLite session and SQLITE_SCHEMA.
 */
#include "server/store/SqliteStore.h"

#include "server/store/SchemaText.h"
#include "server/store/SqliteConnection.h"

SqliteStore::SqliteStore(const std::string& path)
    : SqlStore(std::make_unique<SqliteConnection>(path), SQLITE_SCHEMA) {}
