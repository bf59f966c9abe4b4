#pragma once
// Counts heap allocations, so a benchmark can report how many a step makes.
#include <atomic>
#include <cstdint>

namespace bench_support {
extern std::atomic<std::uint64_t> allocations;
}
