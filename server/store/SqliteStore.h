#pragma once

#include "server/store/SqlStore.h"

#include <string>

// The embedded store: one SQLite file (":memory:" for a private one), no set-up.
class SqliteStore : public SqlStore {
  public:
    static constexpr const char* FILE_NAME = "quarn.db";

    explicit SqliteStore(const std::string& path);
};
