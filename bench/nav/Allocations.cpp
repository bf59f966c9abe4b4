/*
 * Replaces the global operator new and delete with malloc and free, counting each request in one
 * shared atomic.
 */
#include "bench/nav/Allocations.h"

#include <cstdlib>
#include <new>

namespace nav_bench {
std::atomic<std::uint64_t> allocations{0};
}

void* operator new(std::size_t n) {
  nav_bench::allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like failure, so one byte is requested.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
