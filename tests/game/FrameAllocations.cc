// A steady frame of the city allocates nothing: every heap allocation made on
// the main thread between two frames of "Game" is counted and must be zero.
//
// Global operator new and delete are replaced in this program, so every C++
// allocation is seen with or without the sanitizers. Under AddressSanitizer the
// allocator's own hooks are installed as well, which also see plain malloc
// (C libraries, the physics engine's aligned allocator).
//
// Windowed, the window system and the GL driver allocate for themselves inside
// a frame; each allocation is then attributed by its stack to the first code
// outside the allocator and the C and C++ runtimes, and none may be ours.
//
// Set BAYSIDE_ALLOC_TRACE=1 to print the stack of each counted allocation.
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/ChannelTool.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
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

// Attribution of windowed allocations: counted by who asked for them.
bool attribute = false;
long ours = 0, theirs = 0, unknown = 0;
constexpr int MaxOursKept = 8;
const void* oursAt[MaxOursKept];

bool EndsWith(const char* s, const char* tail) {
  const size_t n = std::strlen(s), m = std::strlen(tail);
  return n >= m && std::strcmp(s + n - m, tail) == 0;
}

// This program (its operator new and hooks), found by its load address.
const void* selfBase = nullptr;

// Allocator machinery and runtimes that allocate on their callers' behalf.
bool PassThrough(const Dl_info& info) {
  if (info.dli_fbase == selfBase) return true;
  static const char* const runtimes[] = {"/libasan.so",   "/libubsan.so", "/libc.so",
                                         "/libstdc++.so", "/libgcc_s.so", "/libm.so"};
  for (const char* r : runtimes)
    if (std::strstr(info.dli_fname, r)) return true;
  return false;
}

bool OurLibrary(const char* file) {
  const char* base = std::strrchr(file, '/');
  base = base ? base + 1 : file;
  return (std::strncmp(base, "libengine_", 10) == 0 || std::strncmp(base, "libgame_", 8) == 0) &&
         (EndsWith(base, ".so") || std::strstr(base, ".so."));
}

void Attribute() {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  for (int i = 0; i < n; ++i) {
    Dl_info info;
    if (!::dladdr(frames[i], &info) || !info.dli_fname) continue;
    if (PassThrough(info)) continue;
    if (OurLibrary(info.dli_fname)) {
      if (ours < MaxOursKept) oursAt[ours] = frames[i];
      ++ours;
    } else {
      ++theirs;
    }
    return;
  }
  ++unknown;
}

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
    if (attribute) {
      inTrace = true;
      Attribute();
      inTrace = false;
    }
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
    if (attribute) {
      inTrace = true;
      Attribute();
      inTrace = false;
    }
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

// Frames with the money going up and down by one before each, so that its
// text alternates between two lengths and the HUD lays it out and draws it
// anew every frame. Only the frames are counted: the change itself is the
// player store's (it saves the running total), not the frame's.
Counted FramesWithMoneyChanging(engine::Runtime& rt, int frames) {
  Counted sum;
  for (int i = 0; i < frames; ++i) {
    ChannelTool::AddMoney(i % 2 ? -1 : 1);
    const Counted c = Count([&] { rt.Step(); });
    sum.news += c.news;
    sum.mallocs += c.mallocs;
  }
  return sum;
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
  // And the attribution must find an allocation made inside the engine.
  engine::World world;
  world.CreateObject("Eye")->AddComponent<engine::Camera>();
  Dl_info self;
  ASSERT_TRUE(::dladdr(reinterpret_cast<void*>(&Attribute), &self));
  selfBase = self.dli_fbase;
  ours = theirs = unknown = 0;
  attribute = true;
  Count([] { (void)engine::Camera::allCameras(); });
  attribute = false;
  EXPECT_EQ(ours, 1) << "the camera list is allocated by the render library";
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
  // The money changing every frame (a busy fight): the HUD's text is set,
  // laid out and drawn again each time, still without the heap.
  FramesWithMoneyChanging(rt, 10);
  const Counted money = FramesWithMoneyChanging(rt, 60);
  EXPECT_EQ(money.news, 0) << "operator new calls in a second of frames with the money changing";
  EXPECT_EQ(money.mallocs, 0) << "mallocs in a second of frames with the money changing";
}

constexpr const char* UnderDisplay = "BAYSIDE_ALLOC_UNDER_DISPLAY";

TEST_F(SteadyFrame, WindowedNoneOfAFramesAllocationsComeFromEngineOrGameCode) {
  if (!std::getenv(UnderDisplay)) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    // This same test again, in-process under a virtual display.
    const std::string cmd = std::string(UnderDisplay) +
                            "=1 ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x720x24\" /proc/" +
                            std::to_string(::getpid()) + "/exe --gtest_filter=SteadyFrame.Windowed* > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << " (run it by hand for the details)";
    return;
  }
  engine::RuntimeOptions options;
  options.headless = false;
  engine::Runtime rt(options);
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  rt.StepFrames(120);
  {
    // The unwinder loads what it needs on its first use, outside the counted frames.
    void* frames[4];
    (void)::backtrace(frames, 4);
    Dl_info self;
    if (::dladdr(reinterpret_cast<void*>(&Attribute), &self)) selfBase = self.dli_fbase;
  }
  FramesWithMoneyChanging(rt, 10);
  ours = theirs = unknown = 0;
  attribute = true;
  // The HUD's money changes every frame, so its text is laid out and drawn anew each time.
  const Counted c = FramesWithMoneyChanging(rt, 60);
  attribute = false;
  std::printf(
      "a second of windowed frames: %ld allocations (%ld new), %ld by the window system and driver, %ld "
      "unattributed\n",
      std::max(c.news, c.mallocs), c.news, theirs, unknown);
  EXPECT_EQ(ours, 0) << "allocations from engine or game code in a second of windowed frames";
  for (long i = 0; i < std::min<long>(ours, MaxOursKept); ++i) {
    Dl_info info;
    if (::dladdr(oursAt[i], &info))
      ADD_FAILURE() << "allocated from " << (info.dli_sname ? info.dli_sname : "?") << " in " << info.dli_fname;
  }
}

}  // namespace
