#pragma once

#include "server/store/SqlStore.h"

#include <string>

// The embedded store: one SQLite file, no set-up (":memory:" or a "file:NAME?mode=memory" URI for
// one that lives in memory).
class SqliteStore : public SqlStore {
  public:
    static constexpr const char* FILE_NAME = "quarn.db";

    explicit SqliteStore(const std::string& path);
};
