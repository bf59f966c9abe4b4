#include "app/Replay.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef BAYSIDE_HAS_ENGINE_INPUT
#include "engine/input/Input.h"
#endif

namespace bayside {

Replay Replay::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read replay file " + path);
  std::stringstream s;
  s << in.rdbuf();
  engine::Json j;
  try {
    j = engine::Json::parse(s.str());
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": not valid JSON: " + e.what());
  }
  return Parse(j, path);
}

Replay Replay::Parse(const engine::Json& j, const std::string& where) {
  if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
    throw std::runtime_error(where + ": a replay is an object with a list \"events\"");
  Replay r;
  int index = 0;
  for (auto& e : j["events"]) {
    auto fail = [&](const std::string& what) {
      throw std::runtime_error(where + ": event " + std::to_string(index) + ": " + what);
    };
    if (!e.is_object()) fail("expected an object");
    if (!e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<int>() < 0)
      fail("needs a \"frame\" number of 0 or more");
    ReplayEvent ev;
    ev.frame = e["frame"].get<int>();
    auto num = [&](const char* k, float def) {
      if (!e.contains(k)) return def;
      if (!e[k].is_number()) fail(std::string("\"") + k + "\" must be a number");
      return e[k].get<float>();
    };
    auto flag = [&](const char* k) {
      if (!e.contains(k) || !e[k].is_boolean()) fail(std::string("needs \"") + k + "\": true or false");
      return e[k].get<bool>();
    };
    if (e.contains("key")) {
      if (!e["key"].is_string()) fail("\"key\" must be a key name");
      ev.kind = ReplayEvent::Kind::Key;
      ev.name = e["key"].get<std::string>();
      ev.down = flag("down");
    } else if (e.contains("axis")) {
      if (!e["axis"].is_string()) fail("\"axis\" must be an axis name");
      ev.kind = ReplayEvent::Kind::Axis;
      ev.name = e["axis"].get<std::string>();
      if (!e.contains("value")) fail("needs a \"value\"");
      ev.value = num("value", 0);
    } else if (e.contains("button")) {
      if (!e["button"].is_string()) fail("\"button\" must be a button name");
      ev.kind = ReplayEvent::Kind::Button;
      ev.name = e["button"].get<std::string>();
      ev.down = flag("down");
    } else if (e.contains("touch")) {
      if (!e["touch"].is_number_integer()) fail("\"touch\" must be a touch id");
      ev.kind = ReplayEvent::Kind::Touch;
      ev.id = e["touch"].get<int>();
      if (!e.contains("phase") || !e["phase"].is_string()) fail("needs a \"phase\"");
      ev.phase = e["phase"].get<std::string>();
      static const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
      if (std::none_of(std::begin(phases), std::end(phases), [&](const char* p) { return ev.phase == p; }))
        fail("unknown touch phase \"" + ev.phase + "\"");
      ev.x = num("x", 0);
      ev.y = num("y", 0);
    } else if (e.contains("mouse")) {
      if (!e["mouse"].is_number_integer()) fail("\"mouse\" must be a button number");
      ev.id = e["mouse"].get<int>();
      ev.x = num("x", 0);
      ev.y = num("y", 0);
      if (e.contains("down")) {
        ev.kind = ReplayEvent::Kind::Mouse;
        ev.down = flag("down");
      } else {
        ev.kind = ReplayEvent::Kind::MouseMove;
      }
    } else {
      fail("needs one of \"key\", \"mouse\", \"touch\", \"axis\" or \"button\"");
    }
    r.events_.push_back(std::move(ev));
    ++index;
  }
  std::stable_sort(r.events_.begin(), r.events_.end(),
                   [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
  return r;
}

void Replay::Apply(int frame) {
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const ReplayEvent& e = events_[next_++];
#ifdef BAYSIDE_HAS_ENGINE_INPUT
    engine::input::ApplyReplayEvent(e.kind == ReplayEvent::Kind::Key         ? "key"
                                    : e.kind == ReplayEvent::Kind::Mouse     ? "mouse"
                                    : e.kind == ReplayEvent::Kind::MouseMove ? "mousemove"
                                    : e.kind == ReplayEvent::Kind::Touch     ? "touch"
                                    : e.kind == ReplayEvent::Kind::Axis      ? "axis"
                                                                             : "button",
                                    e.name, e.id, e.phase, e.down, e.value, e.x, e.y);
#else
    engine::log::Warning("replay: no input facility in this build; event at frame {} ignored", e.frame);
#endif
  }
}

}  // namespace bayside
