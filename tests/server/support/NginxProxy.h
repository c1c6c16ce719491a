#pragma once

#include "tests/server/support/ChildProcess.h"

#include <string>
#include <vector>

// What the test's nginx puts in front of its upstreams: the production configuration of
// docs/DEPLOY.md in miniature (whole-head and body timeouts, a body cap, a per-address request
// rate, least-connections over keep-alive upstream connections, the client address passed on).
struct NginxProxyOptions {
    std::vector<int> upstreamPorts; // on 127.0.0.1
    std::string maxBodySize = "300k";
    int requestsPerSecond = 0; // per client address; 0 leaves limit_req out
    int burst = 0;
    int workers = 2;
};

// Debian's nginx started as a child on a free loopback port, with its configuration, pid file,
// logs and temporary files under a private temporary directory that goes with it. As root the
// master keeps root and its workers run as nobody; as another user everything runs as that user.
class NginxProxy {
  public:
    // QUARN_REQUIRE_SERVICES=1: a missing nginx fails the tests instead of skipping them.
    static bool Required();
    // The nginx program's path, or "" when it is not installed.
    static std::string Program();

    NginxProxy() = default;
    ~NginxProxy();
    NginxProxy(const NginxProxy&) = delete;
    NginxProxy& operator=(const NginxProxy&) = delete;

    bool Start(const NginxProxyOptions& options);
    void Stop();
    int Port() const { return _port; }
    const std::string& Why() const { return _why; }
    const std::string& Directory() const { return _dir; }
    std::string ErrorLog() const;
    std::string AccessLog() const;

  private:
    bool _StartOn(int port, const NginxProxyOptions& options);
    std::string _Configuration(int port, const NginxProxyOptions& options) const;

    ChildProcess _process;
    std::string _dir;
    std::string _why;
    int _port = 0;
};
