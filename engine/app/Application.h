#pragma once
// Application services: platform, reachability, quitting, URLs, screen, memory,
// data folders and the main-thread dispatcher.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::app {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
 public:
  static std::string Platform();  // "Linux", "Android"
  static bool IsMobilePlatform();
  static NetworkReachability InternetReachability();

  static void Quit() { quit_ = true; }
  static bool QuitRequested() { return quit_; }
  static void ClearQuit() {
    quit_ = false;
    quitSignal_ = 0;
  }
  // From now on SIGINT and SIGTERM ask for a quit the way Quit() does, so play
  // ends through the game's quit hooks; a second signal ends the process at once.
  static void QuitOnTerminationSignals();
  // The signal that asked for the quit, or 0.
  static int QuitSignal() { return quitSignal_; }

  // Opens a web address in the user's browser. The address goes to the opener as
  // one argument, never through a shell; only http(s) and mailto addresses open.
  static bool OpenURL(const std::string& url);

  // The screen (the window's drawable size on the desktop; a set size headless).
  static int ScreenWidth() { return width_; }
  static int ScreenHeight() { return height_; }
  static float Dpi() { return dpi_; }
  static void SetScreen(int width, int height, float dpi) {
    width_ = width;
    height_ = height;
    dpi_ = dpi;
  }
  static constexpr int NeverSleep = -1;
  static int SleepTimeout() { return sleepTimeout_; }
  static void SetSleepTimeout(int t) { sleepTimeout_ = t; }

  static int SystemMemorySizeMB();

  // data/: the game's read-only data. BAYSIDE_DATA overrides where it is found.
  static const std::string& DataPath();
  static void SetDataPath(std::string path);
  // The user's writable folder (XDG data home / bayside).
  static const std::string& PersistentDataPath();
  static void SetPersistentDataPath(std::string path);

 private:
  friend void OnTerminationSignal(int);
  // Written from a signal handler: lock-free atomics only.
  static inline std::atomic<bool> quit_ = false;
  static inline std::atomic<int> quitSignal_ = 0;
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
  static inline int width_ = 1280, height_ = 720;
  static inline float dpi_ = 96;
  static inline int sleepTimeout_ = -2;
};

// Text resources by path under data/ ("Config/ThirdPersonCameraConfig"); a path
// that leaves data/ is refused. Without an extension, ".json" and ".txt" are tried.
class Resources {
 public:
  static std::optional<std::string> LoadText(std::string_view path);
  static bool Exists(std::string_view path);
  // The full path of a file under data/, or nothing when the path is unsafe or missing.
  static std::optional<std::string> Resolve(std::string_view path);
};

// Work handed to the main thread from any thread; the game drains it.
class MainThread {
 public:
  static void Post(std::function<void()> work);
  // Runs at most max queued callbacks; returns how many ran.
  static int RunPending(int max);
  static size_t PendingCount();
};

}  // namespace engine::app
