#pragma once

#include <string>
#include <vector>

// A throwaway PostgreSQL cluster for one test binary: a private temporary directory holds its
// data and its socket (no TCP port, so nothing collides), started on first use and removed at exit.
// As root the server's programs run as the postgres user (initdb refuses root).
class PgCluster {
  public:
    // The binary's cluster, started on the first call.
    static PgCluster& Shared();
    // QUARN_REQUIRE_SERVICES=1: a missing PostgreSQL fails the tests instead of skipping them.
    static bool Required();

    bool Available() const { return _running; }
    const std::string& Why() const { return _why; }
    // A new empty database; its libpq connection string.
    std::string NewDatabase();
    std::string Uri(const std::string& database) const;

    // Stops and starts the server again on the same data (the store's sessions are lost meanwhile).
    bool Stop();
    bool Start();

    ~PgCluster();

  private:
    PgCluster();
    bool _Init();
    bool _Run(const std::vector<std::string>& args, std::string* output = nullptr);

    std::string _bin;
    std::string _dir;
    bool _asPostgres = false;
    bool _running = false;
    std::string _why;
    int _databases = 0;
};
