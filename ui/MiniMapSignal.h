#pragma once
// Whether the map has a signal. The map announces each change; the screen marks
// and anything else that goes dark with the map listen.
#include <functional>
#include <utility>
#include <vector>

namespace Game::UI {

class MiniMapSignal {
 public:
  using Listener = std::function<void(bool)>;
  // Returns a handle for Unsubscribe (0 is never handed out).
  static int Subscribe(Listener l) {
    const int id = ++NextId();
    Listeners().emplace_back(id, std::move(l));
    return id;
  }
  static void Unsubscribe(int id) {
    for (auto& [i, fn] : Listeners())
      if (i == id) fn = nullptr;
  }
  static void Raise(bool hasSignal) {
    auto& ls = Listeners();
    for (std::size_t i = 0; i < ls.size(); ++i)
      if (auto fn = ls[i].second) fn(hasSignal);
    std::erase_if(ls, [](const auto& e) { return !e.second; });
  }

 private:
  static std::vector<std::pair<int, Listener>>& Listeners() {
    static std::vector<std::pair<int, Listener>> listeners;
    return listeners;
  }
  static int& NextId() {
    static int id = 0;
    return id;
  }
};

}  // namespace Game::UI
