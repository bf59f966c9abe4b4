#pragma once
// Counts heap allocations, ours and (through its hook) Detour's, so the crowd's
// frames can show they make none.
#include <atomic>
#include <cstdint>

namespace nav_bench {
extern std::atomic<std::uint64_t> allocations;
}
