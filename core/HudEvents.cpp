/*
 * Keeps one shared list of pause-panel listeners, built on first use, and calls them in the order
 * they were added, erasing empty ones on the way.
 */
#include "core/HudEvents.h"

#include <algorithm>

namespace {
std::vector<HudEvents::Listener>& PauseOpen() {
  static std::vector<HudEvents::Listener> l;
  return l;
}
}  // namespace

void HudEvents::AddOnPausePanelOpen(Listener l) {
  if (l) PauseOpen().push_back(std::move(l));
}

void HudEvents::RemoveOnPausePanelOpen(const Listener& l) {
  auto& v = PauseOpen();
  auto it = std::find(v.begin(), v.end(), l);
  if (it != v.end()) v.erase(it);
}

void HudEvents::RaisePausePanelOpen() {
  auto& v = PauseOpen();
  for (size_t i = 0; i < v.size();) {
    if (!v[i]) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The call goes through a copy, since a listener that adds or removes entries can move or
    // destroy v[i].
    Listener l = v[i];
    l();
    // A listener that removed itself leaves the next one at i.
    if (i < v.size() && v[i] == l) ++i;
  }
}

int HudEvents::PausePanelOpenListeners() { return static_cast<int>(PauseOpen().size()); }
