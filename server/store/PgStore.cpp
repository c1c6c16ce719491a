/*
 * Joins the shared SQL store to a PostgreSQL session and schema.
 */
#include "server/store/PgStore.h"

#include "server/store/SchemaText.h"

PgStore::PgStore(const std::string& uri, int statementTimeoutMs)
    : SqlStore(std::make_unique<PgConnection>(uri, statementTimeoutMs), POSTGRESQL_SCHEMA) {}
