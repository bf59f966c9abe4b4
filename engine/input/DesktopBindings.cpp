/*
 * Turns a JSON description of keys and mouse controls into virtual axis values and button presses.
 * Loading checks every entry and throws at the first bad one, so callers never get a half-read
 * set. Attach then registers the axes marked as the bindings' own, Apply feeds all axes and
 * buttons from the raw Input state, and Detach takes the registrations back. Apply reads held keys
 * and this frame's mouse movement, so the raw input must be up to date before it runs. Each axis
 * and button keeps its last result, from which Apply finds presses, releases and the return to
 * zero.
 */
#include "engine/input/DesktopBindings.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Numbers.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
  throw std::runtime_error(file + ": " + where + ": " + what);
}

// An absent key gives an empty list without an error, and the caller decides whether empty is
// allowed. One unknown name fails the whole load.
std::vector<KeyCode> ReadKeys(const Json& j, const char* key, const std::string& file, const std::string& where) {
  std::vector<KeyCode> out;
  if (!j.contains(key)) return out;
  const Json& list = j[key];
  if (!list.is_array()) Fail(file, where, std::string("\"") + key + "\" must be a list of key names");
  for (const Json& k : list) {
    if (!k.is_string()) Fail(file, where, std::string("\"") + key + "\" must be a list of key names");
    const KeyCode code = KeyFromName(k.get<std::string>());
    if (code == KeyCode::None) Fail(file, where, "unknown key \"" + k.get<std::string>() + "\"");
    out.push_back(code);
  }
  return out;
}

float ReadFloat(const Json& j, const char* key, float fallback, const std::string& file, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) Fail(file, where, std::string("\"") + key + "\" must be a number");
  reflect::ReadContext c;
  c.file = file + ": " + where;
  c.field = key;
  return reflect::Number<float>(j[key], c);
}

// Also proves that the entry is an object, so it has to run before the other readers look up keys
// in it.
std::string ReadName(const Json& j, const std::string& file, const std::string& where) {
  if (!j.is_object()) Fail(file, where, "expected an object");
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
    Fail(file, where, "needs a \"name\"");
  return j["name"].get<std::string>();
}

// A mistyped key would silently bind nothing, so every key is checked.
void OnlyKeys(const Json& j, std::initializer_list<const char*> known, const std::string& file,
              const std::string& where) {
  if (const std::string* k = reflect::FindUnknownKey(j, reflect::Keys(known)))
    Fail(file, where, reflect::UnknownKeyMessage(*k, reflect::Keys(known)));
}

// An empty list counts as not held, which lets an axis have only a positive or only a negative
// side.
bool AnyHeld(const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys)
    if (Input::GetKey(k)) return true;
  return false;
}

// Lands exactly on the target once the gap fits in one step, so the value can't overshoot and
// swing around it. With a step of 0.3, 0 moves to 0.3 toward 1, while 0.9 goes straight to 1.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

DesktopBindings::~DesktopBindings() { Detach(); }

// The old registrations are given back while the old names are still known; replacing axes_ first
// would lose them. The registrations of o travel along inside its axes.
DesktopBindings& DesktopBindings::operator=(DesktopBindings&& o) {
  if (this != &o) {
    Detach();
    axes_ = std::move(o.axes_);
    buttons_ = std::move(o.buttons_);
    mouseStandsInForFinger_ = o.mouseStandsInForFinger_;
  }
  return *this;
}

DesktopBindings DesktopBindings::FromJson(const Json& j, const std::string& file) {
  if (!j.is_object()) Fail(file, "top level", "expected an object");
  OnlyKeys(j, {"mouseStandsInForFinger", "axes", "buttons"}, file, "top level");
  DesktopBindings b;
  if (j.contains("mouseStandsInForFinger")) {
    if (!j["mouseStandsInForFinger"].is_boolean()) Fail(file, "mouseStandsInForFinger", "expected true or false");
    b.mouseStandsInForFinger_ = j["mouseStandsInForFinger"].get<bool>();
  }
  if (j.contains("axes")) {
    if (!j["axes"].is_array()) Fail(file, "axes", "expected a list");
    for (size_t i = 0; i < j["axes"].size(); ++i) {
      const Json& a = j["axes"][i];
      const std::string where = "axes[" + std::to_string(i) + "]";
      Axis axis;
      axis.name = ReadName(a, file, where);
      // Checked after the name is read, so the message can quote the name beside the index.
      OnlyKeys(a, {"name", "positive", "negative", "mouse", "sensitivity", "speed", "register"}, file,
               where + " \"" + axis.name + "\"");
      axis.positive = ReadKeys(a, "positive", file, where);
      axis.negative = ReadKeys(a, "negative", file, where);
      if (a.contains("mouse")) {
        const std::string m = a["mouse"].is_string() ? a["mouse"].get<std::string>() : "";
        if (m == "x")
          axis.mouseAxis = 0;
        else if (m == "y")
          axis.mouseAxis = 1;
        else if (m == "scroll")
          axis.mouseAxis = 2;
        else
          Fail(file, where, "\"mouse\" must be \"x\", \"y\" or \"scroll\"");
        // Apply takes the mouse branch whenever mouseAxis is set and would ignore the keys, so a
        // mix is refused here.
        if (!axis.positive.empty() || !axis.negative.empty())
          Fail(file, where, "an axis is fed by keys or by the mouse, not both");
      } else if (axis.positive.empty() && axis.negative.empty()) {
        Fail(file, where, "needs \"positive\" / \"negative\" keys or a \"mouse\" axis");
      }
      axis.sensitivity = ReadFloat(a, "sensitivity", 1, file, where);
      axis.speed = ReadFloat(a, "speed", 0, file, where);
      // Apply ramps only for speeds above 0; 0 means the axis jumps to its goal.
      if (axis.speed < 0) Fail(file, where, "\"speed\" must not be negative");
      if (a.contains("register")) {
        if (!a["register"].is_boolean()) Fail(file, where, "\"register\" must be true or false");
        axis.registerOwn = a["register"].get<bool>();
      }
      b.axes_.push_back(std::move(axis));
    }
  }
  if (j.contains("buttons")) {
    if (!j["buttons"].is_array()) Fail(file, "buttons", "expected a list");
    for (size_t i = 0; i < j["buttons"].size(); ++i) {
      const Json& bj = j["buttons"][i];
      const std::string where = "buttons[" + std::to_string(i) + "]";
      Button button;
      button.name = ReadName(bj, file, where);
      OnlyKeys(bj, {"name", "keys", "mouseButtons"}, file, where + " \"" + button.name + "\"");
      button.keys = ReadKeys(bj, "keys", file, where);
      if (bj.contains("mouseButtons")) {
        if (!bj["mouseButtons"].is_array()) Fail(file, where, "\"mouseButtons\" must be a list of 0, 1 or 2");
        for (const Json& m : bj["mouseButtons"]) {
          // The range is tested as long long before narrowing to int, so a number too big for int
          // can't wrap into 0..2.
          if (!m.is_number_integer() || m.get<long long>() < 0 || m.get<long long>() > 2)
            Fail(file, where, "\"mouseButtons\" must be a list of 0, 1 or 2");
          button.mouseButtons.push_back(m.get<int>());
        }
      }
      // Either list may be empty, but a button with neither could never be pressed.
      if (button.keys.empty() && button.mouseButtons.empty()) Fail(file, where, "needs \"keys\" or \"mouseButtons\"");
      b.buttons_.push_back(std::move(button));
    }
  }
  return b;
}

// The path doubles as the file name in every parse error.
DesktopBindings DesktopBindings::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open the input bindings");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return FromJson(reflect::ParseDataText(text, path), path);
}

// Axes that already hold a registration are skipped, so calling this twice does not register them
// again.
void DesktopBindings::Attach() {
  for (auto& a : axes_)
    if (a.registerOwn && !a.own) a.own = CrossPlatformInput::RegisterAxis(a.name);
}

void DesktopBindings::Detach() {
  for (auto& a : axes_) {
    // Only our own registration goes: another owner may have taken the name since.
    if (a.own && CrossPlatformInput::VirtualAxisReference(a.name) == a.own.get())
      CrossPlatformInput::UnRegisterVirtualAxis(a.name);
    a.own.reset();
  }
}

// dt only matters to key axes with a speed; mouse axes and buttons ignore it.
void DesktopBindings::Apply(float dt) {
  for (auto& a : axes_) {
    // Looked up by name on each call, since controls may register or unregister the axis between
    // frames.
    CrossPlatformInput::VirtualAxis* target = CrossPlatformInput::VirtualAxisReference(a.name);
    if (!target) {
      // Forgets the ramp, so an axis that comes back later starts from rest instead of from a
      // stale value.
      a.value = 0;
      continue;
    }
    const bool ours = a.own && target == a.own.get();
    float next;
    if (a.mouseAxis >= 0) {
      // Mouse movement is already a per-frame amount, so it is scaled by sensitivity but not by
      // dt. Scrolling uses the y component, as mouse axis 1 does.
      const Vector2 d = a.mouseAxis == 2 ? Input::mouseScrollDelta() : Input::mouseDelta();
      next = (a.mouseAxis == 0 ? d.x : d.y) * a.sensitivity;
    } else {
      // Both sides held cancel out to 0. Sensitivity scales the goal: with 0.5, a held positive
      // key aims for 0.5.
      const float goal = ((AnyHeld(a.positive) ? 1.f : 0.f) - (AnyHeld(a.negative) ? 1.f : 0.f)) * a.sensitivity;
      next = a.speed > 0 ? MoveTowards(a.value, goal, a.speed * dt) : goal;
    }
    // On an axis owned by another control, zero is written once after release and then no more. If
    // the value goes 1, 0, 0, the first 0 is written because the last value was 1, and the second
    // is skipped, leaving the owner's value alone.
    if (ours || next != 0 || a.value != 0) target->Update(next);
    a.value = next;
  }
  for (auto& b : buttons_) {
    // Keys and mouse buttons merge into one state, so releasing one of two held keys sends no
    // button-up.
    bool held = AnyHeld(b.keys);
    for (int m : b.mouseButtons) held = held || Input::GetMouseButton(m);
    if (held && !b.held) CrossPlatformInput::SetButtonDown(b.name);
    if (!held && b.held) CrossPlatformInput::SetButtonUp(b.name);
    b.held = held;
  }
}

}  // namespace engine
