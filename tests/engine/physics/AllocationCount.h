#pragma once
// Heap allocations counted while a section runs, through the address
// sanitizer's allocator hooks: they see operator new and plain malloc alike
// (Bullet allocates through its own aligned malloc). Outside the sanitizer
// build nothing is counted and Available() says so.
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define BAYSIDE_PHYSICS_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BAYSIDE_PHYSICS_COUNTS_ALLOCATIONS 1
#endif
#endif

#ifdef BAYSIDE_PHYSICS_COUNTS_ALLOCATIONS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace physics_test {

class AllocationCount {
 public:
  static bool Available() {
#ifdef BAYSIDE_PHYSICS_COUNTS_ALLOCATIONS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(
                                      [](const volatile void*, size_t) {
                                        if (counting()) ++count();
                                      },
                                      [](const volatile void*) {}) != 0;
    return installed;
#else
    return false;
#endif
  }
  // How many allocations f makes.
  template <class F> static int Of(F&& f) {
    count() = 0;
    counting() = true;
    f();
    counting() = false;
    return count();
  }

 private:
  static std::atomic<bool>& counting() {
    static std::atomic<bool> on{false};
    return on;
  }
  static std::atomic<int>& count() {
    static std::atomic<int> n{0};
    return n;
  }
};

}  // namespace physics_test
