#pragma once
// Leaving a game for the menu: the HUD's exit raises it, and whoever must put
// things away first (the hero's weapon holder returns a loaded cartridge to
// its reserve and saves it) listens. Kept here, below both, so that neither
// the HUD nor the weapons need the other.
#include <algorithm>
#include <vector>

#include "core/Delegate.h"

class ExitToMenu {
 public:
  using Listener = Delegate<void()>;

  static void Add(const Listener& l) {
    if (std::find(listeners().begin(), listeners().end(), l) == listeners().end()) listeners().push_back(l);
  }
  static void Remove(const Listener& l) { std::erase(listeners(), l); }
  // Listeners of destroyed objects are skipped.
  static void Raise() {
    const std::vector<Listener> now = listeners();
    for (const Listener& l : now)
      if (l) l();
  }

 private:
  static std::vector<Listener>& listeners() {
    static std::vector<Listener> list;
    return list;
  }
};
