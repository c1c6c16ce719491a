#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

// Heap allocations made through operator new in this program so far (all threads).
uint64_t AllocationCount();

// Sets the "allocs_per_frame" counter from the count taken before the timed frames.
void ReportAllocations(benchmark::State& state, uint64_t before, int64_t frames);

} // namespace bench
