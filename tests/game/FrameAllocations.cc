// A steady frame of the city allocates nothing: every heap allocation made on
// the main thread between two frames of "Game" is counted and must be zero.
//
// Global operator new and delete are replaced in this program, so every C++
// allocation is seen with or without the sanitizers. Under AddressSanitizer the
// allocator's own hooks are installed as well, which also see plain malloc
// (C libraries, the physics engine's aligned allocator).
//
// Set BAYSIDE_ALLOC_TRACE=1 to print the stack of each counted allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BAYSIDE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BAYSIDE_ASAN 1
#endif

#ifdef BAYSIDE_ASAN
// From the sanitizer runtime (g++ ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace {

// Only the thread that arms the counter is counted: the sound and display
// libraries may run threads of their own.
thread_local bool armed = false;
thread_local bool inTrace = false;
std::atomic<long> newCount{0};
std::atomic<long> mallocCount{0};
bool trace = false;

void Traced(const char* what, std::size_t size) {
  if (!trace || inTrace) return;
  inTrace = true;
  std::fprintf(stderr, "--- %s of %zu bytes during a steady frame\n", what, size);
#ifdef BAYSIDE_ASAN
  __sanitizer_print_stack_trace();
#endif
  inTrace = false;
}

void* Allocate(std::size_t size) {
  if (armed && !inTrace) {
    newCount.fetch_add(1, std::memory_order_relaxed);
#ifndef BAYSIDE_ASAN
    Traced("operator new", size);
#endif
  }
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (armed && !inTrace) newCount.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  void* p = nullptr;
  if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1) != 0) throw std::bad_alloc();
  return p;
}

#ifdef BAYSIDE_ASAN
void MallocHook(const volatile void*, std::size_t size) {
  if (armed && !inTrace) {
    mallocCount.fetch_add(1, std::memory_order_relaxed);
    Traced("malloc", size);
  }
}
void FreeHook(const volatile void*) {}
#endif

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, a);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct Counted {
  long news = 0, mallocs = 0;
};

template <class F>
Counted Count(F&& f) {
  newCount = 0;
  mallocCount = 0;
  armed = true;
  f();
  armed = false;
  return {newCount.load(), mallocCount.load()};
}

class SteadyFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* t = std::getenv("BAYSIDE_ALLOC_TRACE");
    trace = t && *t && *t != '0';
#ifdef BAYSIDE_ASAN
    __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook);
#endif
  }
};

TEST_F(SteadyFrame, CountingSeesAnAllocation) {
  // The counter itself must see what it is meant to see, or a zero below proves nothing.
  const Counted c = Count([] {
    auto* v = new std::vector<int>(100);
    delete v;
  });
  EXPECT_EQ(c.news, 2);
#ifdef BAYSIDE_ASAN
  EXPECT_EQ(c.mallocs, 2) << "the allocator's hooks see operator new's mallocs";
  const Counted m = Count([] { std::free(std::malloc(64)); });
  EXPECT_EQ(m.mallocs, 1);
#endif
}

TEST_F(SteadyFrame, AFrameOfTheCityAllocatesNothing) {
  engine::Runtime rt;
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  // Warm-up: first-frame starts, buffers growing to their working size, pools filling.
  rt.StepFrames(120);
  const Counted one = Count([&] { rt.Step(); });
  EXPECT_EQ(one.news, 0) << "operator new calls in one frame";
  EXPECT_EQ(one.mallocs, 0) << "mallocs in one frame";
  // Periodic work (staggered updates, timers) lands on some frames only.
  const Counted many = Count([&] { rt.StepFrames(60); });
  EXPECT_EQ(many.news, 0) << "operator new calls in a second of frames";
  EXPECT_EQ(many.mallocs, 0) << "mallocs in a second of frames";
}

}  // namespace
