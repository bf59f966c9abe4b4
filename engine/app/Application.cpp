/*
 * Implements the process-wide services of the game: finding folders and text resources, asking for
 * a quit, opening addresses and running queued work. The data and persistent paths are worked out
 * on first use and then kept in file-level strings, which the setters replace. Resources builds on
 * the data path, while MainThread has its own queue behind a mutex.
 */
#include "engine/app/Application.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/log/Log.h"

namespace fs = std::filesystem;

namespace engine::app {
namespace {
std::string dataPath;
std::string persistentPath;

// A non-empty BAYSIDE_DATA wins without a check that it exists. Otherwise the search climbs from
// the executable: for /a/build/bin/game it tries /a/build/bin, /a/build and /a, and stops at the
// first that holds data/scenes. The last resort is also returned unchecked.
std::string FindDataPath() {
  if (const char* env = std::getenv("BAYSIDE_DATA"); env && *env) return env;
  // Next to the executable or above it (build trees), then the working directory.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  for (fs::path p = ec ? fs::current_path() : exe.parent_path(); !p.empty(); p = p.parent_path()) {
    if (fs::is_directory(p / "data" / "scenes", ec)) return (p / "data").string();
    // The root is its own parent, so without this the climb would never end.
    if (p == p.parent_path()) break;
  }
  return (fs::current_path() / "data").string();
}
}  // namespace

// The signal number is stored before the flag, so a reader that sees the quit set by this handler
// also finds its signal.
void OnTerminationSignal(int signal) {
  Application::quitSignal_ = signal;
  Application::quit_ = true;
}

void Application::QuitOnTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // One-shot: a game stuck before its next frame still dies on the second Ctrl-C.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::string Application::Platform() {
#ifdef __ANDROID__
  return "Android";
#else
  return "Linux";
#endif
}

bool Application::IsMobilePlatform() { return Platform() == "Android"; }

NetworkReachability Application::InternetReachability() {
  // A default route means some network is there; the desktop has no carrier network.
  std::ifstream routes("/proc/net/route");
  std::string line;
  // The first line holds the column titles.
  std::getline(routes, line);
  while (std::getline(routes, line)) {
    std::istringstream in(line);
    std::string iface, dest;
    in >> iface >> dest;
    // Eight hex zeros as the destination mark the default route.
    if (dest == "00000000" && iface != "lo") return NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  return NetworkReachability::NotReachable;
}

bool Application::OpenURL(const std::string& url) {
  const bool allowed = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
  if (!allowed) {
    log::Warning("OpenURL: refused \"{}\" (only http, https and mailto addresses open)", url);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // A grandchild runs the opener so that nobody waits for it.
    if (fork() == 0) {
      execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
      // Reached only when the exec fails. _exit skips the exit handlers and stream buffers copied
      // from the game.
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // This reports on the middle child, which exits at once; the opener's own result is not known
  // here.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int Application::SystemMemorySizeMB() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}

// Empty means not yet found, so setting an empty path makes the next call search again.
const std::string& Application::DataPath() {
  if (dataPath.empty()) dataPath = FindDataPath();
  return dataPath;
}
void Application::SetDataPath(std::string path) { dataPath = std::move(path); }

const std::string& Application::PersistentDataPath() {
  if (persistentPath.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : "/tmp") / ".local" / "share";
    persistentPath = (base / "bayside").string();
  }
  return persistentPath;
}
void Application::SetPersistentDataPath(std::string path) { persistentPath = std::move(path); }

// Only a whole ".." component is refused; a name such as "a..b" passes. The path as given is tried
// first, so "Config/X" prefers a file X over X.json, and that over X.txt.
std::optional<std::string> Resources::Resolve(std::string_view path) {
  const fs::path rel(path);
  if (path.empty() || rel.is_absolute()) return std::nullopt;
  for (auto& part : rel)
    if (part == "..") return std::nullopt;
  const fs::path base = fs::path(Application::DataPath());
  std::error_code ec;
  for (const char* ext : {"", ".json", ".txt"}) {
    fs::path full = base / (std::string(path) + ext);
    if (fs::is_regular_file(full, ec)) return full.string();
  }
  return std::nullopt;
}

bool Resources::Exists(std::string_view path) { return Resolve(path).has_value(); }

std::optional<std::string> Resources::LoadText(std::string_view path) {
  auto full = Resolve(path);
  if (!full) return std::nullopt;
  std::ifstream in(*full, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
std::mutex queueMutex;
std::deque<std::function<void()>> queue;
}  // namespace

void MainThread::Post(std::function<void()> work) {
  // An empty function would throw when called, so it never enters the queue.
  if (!work) return;
  std::lock_guard lock(queueMutex);
  queue.push_back(std::move(work));
}

// The lock covers only the removal, so a callback may itself call Post without a deadlock. Work
// posted that way can still run in this same call, which is why max bounds the loop.
int MainThread::RunPending(int max) {
  int ran = 0;
  while (ran < max) {
    std::function<void()> work;
    {
      std::lock_guard lock(queueMutex);
      if (queue.empty()) break;
      work = std::move(queue.front());
      queue.pop_front();
    }
    // Counted before the call, so a callback that throws still uses up one of max.
    ++ran;
    try {
      work();
    } catch (const std::exception& e) {
      log::Error("main-thread callback failed: {}", e.what());
    }
  }
  return ran;
}

size_t MainThread::PendingCount() {
  std::lock_guard lock(queueMutex);
  return queue.size();
}

}  // namespace engine::app
