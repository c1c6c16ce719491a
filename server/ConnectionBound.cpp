/*
 * Turns a wanted connection count into one the descriptor limit can hold, first raising the soft
 * limit towards the hard one.
 */
#include "server/ConnectionBound.h"

#include <sys/resource.h>

#include <algorithm>

namespace {
constexpr rlim_t SPARE_DESCRIPTORS = 24;
constexpr rlim_t WANTED_DESCRIPTORS = 4096;
} // namespace

size_t ConnectionBound(size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::min<size_t>(wanted, 1000);
    rlim_t target = std::min<rlim_t>(limit.rlim_max, WANTED_DESCRIPTORS);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < target) {
        limit.rlim_cur = target;
        setrlimit(RLIMIT_NOFILE, &limit);
        // The raise may have been refused, so the bound follows the limit really in force: 4096
        // leaves 4072 connections.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY) return wanted;
    rlim_t usable = limit.rlim_cur > SPARE_DESCRIPTORS ? limit.rlim_cur - SPARE_DESCRIPTORS : 1;
    return std::min<size_t>(wanted, static_cast<size_t>(usable));
}
