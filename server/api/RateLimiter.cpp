/*
 * Keeps one bucket per key and refills it lazily: Take credits the time passed since the last
 * call, so no timer is needed. One mutex covers the map and its buckets, and _Prune relies on Take
 * holding it.
 */
#include "server/api/RateLimiter.h"

#include <algorithm>
#include <cmath>

RateLimiter::RateLimiter(double perSecond, double burst, size_t maxKeys)
    : _perSecond(perSecond), _burst(burst), _maxKeys(maxKeys) {}

int32_t RateLimiter::Take(const std::string& key, int64_t nowMs) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _buckets.find(key);
    if (found == _buckets.end()) {
        if (_buckets.size() >= _maxKeys) _Prune(nowMs);
        found = _buckets.emplace(key, Bucket{_burst, nowMs}).first;
    }
    Bucket& bucket = found->second;
    // A clock that steps back counts as no time passed; atMs never goes back either, so no span is
    // credited twice.
    const double elapsed = std::max<int64_t>(0, nowMs - bucket.atMs) / 1000.0;
    bucket.tokens = std::min(_burst, bucket.tokens + elapsed * _perSecond);
    bucket.atMs = std::max(bucket.atMs, nowMs);
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return 0;
    }
    // Rounded up: 0.25 tokens at 0.5 a second lack 0.75 / 0.5 = 1.5 seconds, answered as 2. At
    // least 1, since 0 means go on.
    return std::max(1, static_cast<int32_t>(std::ceil((1 - bucket.tokens) / _perSecond)));
}

void RateLimiter::_Prune(int64_t nowMs) {
    // Full buckets carry no memory of their key; drop them first, then everything if need be.
    for (auto it = _buckets.begin(); it != _buckets.end();) {
        const double elapsed = std::max<int64_t>(0, nowMs - it->second.atMs) / 1000.0;
        if (it->second.tokens + elapsed * _perSecond >= _burst)
            it = _buckets.erase(it);
        else
            ++it;
    }
    if (_buckets.size() >= _maxKeys) _buckets.clear();
}
