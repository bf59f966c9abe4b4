/*
 * Replaces the plain global operator new and delete with malloc and free, adding one to a shared
 * atomic counter per request.
 */
#include "bench/common/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace bench_support {
std::atomic<std::uint64_t> allocations{0};
}

void* operator new(std::size_t n) {
  bench_support::allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for exhaustion, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
