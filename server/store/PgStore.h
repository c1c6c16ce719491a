#pragma once

#include "server/store/PgConnection.h"
#include "server/store/SqlStore.h"

#include <string>

// PostgreSQL: any number of server processes on one database.
class PgStore : public SqlStore {
  public:
    explicit PgStore(const std::string& uri,
                     int statementTimeoutMs = PgConnection::DEFAULT_STATEMENT_TIMEOUT_MS);
};
