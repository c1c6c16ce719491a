#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// Token buckets by key (an address, a token's hash): `burst` requests at once, refilled at `perSecond`.
// A burst of real requests from one address behind a carrier's NAT fits in the burst; a client
// hammering the server runs dry and is told when to come back.
class RateLimiter {
  public:
    RateLimiter(double perSecond, double burst, size_t maxKeys = 100'000);

    // 0 when the request may go on; otherwise the seconds to wait (for Retry-After).
    int32_t Take(const std::string& key, int64_t nowMs);

  private:
    struct Bucket {
        double tokens = 0;
        int64_t atMs = 0;
    };
    void _Prune(int64_t nowMs);

    double _perSecond;
    double _burst;
    size_t _maxKeys;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};
