/*
 * Turns a JSON script of input events into a list ordered by frame and hands the events on as the
 * frames come up. Load reads the text and passes it to Parse, which checks each event in full, so
 * a malformed one stops the replay before play begins. CheckButtons can then test the button
 * names, and SetTeleport has to come before the first Apply if teleports are to work. Apply walks
 * the sorted list with the cursor next_, which only moves forward, so a Replay object plays once.
 */
#include "app/Replay.h"

#include "engine/log/Log.h"
#include "engine/reflect/DataFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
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
  return Parse(engine::reflect::ParseDataText(s.str(), path), path);
}

// Builds the list in file order and sorts it at the end. An empty "events" list is valid and gives
// a replay that does nothing.
Replay Replay::Parse(const engine::Json& j, const std::string& where) {
  if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
    throw std::runtime_error(where + ": a replay is an object with a list \"events\"");
  Replay r;
  r.where_ = where;
  int index = 0;
  for (auto& e : j["events"]) {
    // Throws, so the code after a failed test can rely on what was tested. The index is captured
    // by reference and counts from 0 in file order.
    auto fail = [&](const std::string& what) {
      throw std::runtime_error(where + ": event " + std::to_string(index) + ": " + what);
    };
    if (!e.is_object()) fail("expected an object");
    // Whole numbers in a range, checked before any narrowing: 4294967296 is no frame 0.
    auto whole = [&](const char* k, long long min, long long max, const std::string& what) -> int {
      // The unsigned case compares with max alone, which is enough because the callers pass 0 as
      // min. A number written with a fraction, such as 3.5, fits neither case and is refused.
      const engine::Json& v = e[k];
      const bool inRange =
          (v.is_number_unsigned() && v.get<unsigned long long>() <= static_cast<unsigned long long>(max)) ||
          (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() >= min && v.get<long long>() <= max);
      if (!inRange) fail(what);
      return static_cast<int>(v.get<long long>());
    };
    if (!e.contains("frame")) fail("needs a \"frame\" number of 0 or more");
    ReplayEvent ev;
    ev.index = index;
    ev.frame = whole("frame", 0, std::numeric_limits<int>::max(),
                     "needs a \"frame\" number of 0 or more, up to " + std::to_string(std::numeric_limits<int>::max()));
    // A missing member gives the default, while one of the wrong type is an error.
    auto num = [&](const char* k, double def) {
      if (!e.contains(k)) return def;
      if (!e[k].is_number()) fail(std::string("\"") + k + "\" must be a number");
      const double v = e[k].get<double>();
      if (!std::isfinite(v)) fail(std::string("\"") + k + "\" must be a finite number");
      return v;
    };
    // A missing coordinate counts as 0. The limit applies to both signs and is itself allowed:
    // -1000000 passes, 1000001 does not.
    auto coordinate = [&](const char* k) {
      const double v = num(k, 0);
      if (std::abs(v) > MaxCoordinate) fail(std::string("\"") + k + "\" is off any screen");
      return static_cast<float>(v);
    };
    // Has no default, unlike num: a press without "down" is an error, and so is 0 or 1 in place of
    // false or true.
    auto flag = [&](const char* k) {
      if (!e.contains(k) || !e[k].is_boolean()) fail(std::string("needs \"") + k + "\": true or false");
      return e[k].get<bool>();
    };
    // The first member found in this order decides the kind, so an event with both "key" and
    // "mouse" is a key event and its "mouse" is ignored.
    if (e.contains("key")) {
      if (!e["key"].is_string()) fail("\"key\" must be a key name");
      ev.kind = ReplayEvent::Kind::Key;
      ev.name = e["key"].get<std::string>();
#ifdef BAYSIDE_HAS_ENGINE_INPUT
      if (engine::KeyFromName(ev.name) == engine::KeyCode::None) fail("unknown key \"" + ev.name + "\"");
#endif
      ev.down = flag("down");
    } else if (e.contains("axis")) {
      if (!e["axis"].is_string()) fail("\"axis\" must be an axis name");
      ev.kind = ReplayEvent::Kind::Axis;
      ev.name = e["axis"].get<std::string>();
      // Tested here because num would quietly read a missing value as 0, a centred stick.
      if (!e.contains("value")) fail("needs a \"value\"");
      // A stick reads -1..1; a script that pushes further means "all the way".
      ev.value = static_cast<float>(std::clamp(num("value", 0), -1.0, 1.0));
    } else if (e.contains("button")) {
      if (!e["button"].is_string()) fail("\"button\" must be a button name");
      ev.kind = ReplayEvent::Kind::Button;
      ev.name = e["button"].get<std::string>();
      ev.down = flag("down");
    } else if (e.contains("touch")) {
      ev.kind = ReplayEvent::Kind::Touch;
      ev.id = whole("touch", 0, MaxTouchId, "\"touch\" must be a touch id from 0 to " + std::to_string(MaxTouchId));
      if (!e.contains("phase") || !e["phase"].is_string()) fail("needs a \"phase\"");
      ev.phase = e["phase"].get<std::string>();
      static const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
      if (std::none_of(std::begin(phases), std::end(phases), [&](const char* p) { return ev.phase == p; }))
        fail("unknown touch phase \"" + ev.phase + "\"");
      ev.x = coordinate("x");
      ev.y = coordinate("y");
    } else if (e.contains("mouse")) {
      // A move needs the button number too; what makes it a move is the absence of "down".
      ev.id = whole("mouse", 0, MouseButtons - 1, "\"mouse\" must be a button number: 0 left, 1 right, 2 middle");
      ev.x = coordinate("x");
      ev.y = coordinate("y");
      if (e.contains("down")) {
        ev.kind = ReplayEvent::Kind::Mouse;
        ev.down = flag("down");
      } else {
        ev.kind = ReplayEvent::Kind::MouseMove;
      }
    } else if (e.contains("teleport")) {
      ev.kind = ReplayEvent::Kind::Teleport;
      const engine::Json& t = e["teleport"];
      if (t.is_string() && !t.get<std::string>().empty()) {
        ev.name = t.get<std::string>();
      } else if (t.is_array() && t.size() == 3 && std::all_of(t.begin(), t.end(), [](const engine::Json& v) {
                   return v.is_number() && std::isfinite(v.get<double>()) && std::abs(v.get<double>()) <= MaxCoordinate;
                 })) {
        // A point travels as text in the same field as a place's name: [383.6, 10, -36.2] becomes
        // "383.6 10 -36.2".
        std::ostringstream at;
        at << t[0].get<double>() << ' ' << t[1].get<double>() << ' ' << t[2].get<double>();
        ev.name = at.str();
      } else {
        fail("\"teleport\" must be a place's name or a point [x, y, z] of finite numbers");
      }
    } else {
      fail("needs one of \"key\", \"mouse\", \"touch\", \"axis\", \"button\" or \"teleport\"");
    }
    r.events_.push_back(std::move(ev));
    ++index;
  }
  // Apply stops at the first event of a later frame, so it needs this order. Stability keeps file
  // order within a frame: frames 5, 0, 5 at indices 0, 1, 2 play as 1, 0, 2, and a press stays
  // ahead of its release.
  std::stable_sort(r.events_.begin(), r.events_.end(),
                   [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
  return r;
}

// Reports the first unknown button in frame order, under its index in the file, since sorting may
// have moved it.
void Replay::CheckButtons(const std::function<bool(std::string_view)>& known, const std::string& knownList) const {
  for (const ReplayEvent& e : events_)
    if (e.kind == ReplayEvent::Kind::Button && !known(e.name))
      throw std::runtime_error(where_ + ": event " + std::to_string(e.index) + ": unknown button \"" + e.name +
                               "\" (the buttons are " + knownList + ")");
}

void Replay::Apply(int frame) {
  // Events of frames that were skipped are caught up here: after Apply(3), Apply(6) also delivers
  // those of 4 and 5. A repeated or earlier frame delivers nothing twice.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const ReplayEvent& e = events_[next_++];
    if (e.kind == ReplayEvent::Kind::Teleport) {
      // Calling an empty std::function would throw, so a run with no teleport set logs a warning
      // and carries on.
      if (teleport_)
        teleport_(e.name);
      else
        engine::log::Warning("{}: event {}: nothing teleports in this run; the teleport at frame {} is ignored", where_,
                             e.index, e.frame);
      continue;
    }
#ifdef BAYSIDE_HAS_ENGINE_INPUT
    // Teleports have left the loop body by now, so the last branch can only be Button. A new Kind
    // needs its own branch, or it would be sent as "button".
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
