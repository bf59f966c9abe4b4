#pragma once
// UI events: listeners added in code (removed by the id AddListener returns)
// and calls bound in data, which name a scene object, optionally a component
// type, a method declared to the registry and an argument:
//   "onClick": [ { "target": { "$object": "Canvas/HUD" }, "type": "UIGame", "method": "Pause" },
//                { "target": { "$object": "Canvas/Menu" }, "method": "OpenPanel", "arg": { "$object":
//                "Canvas/Menu/Shop" } } ]
// A bound call with "dynamic": true passes the event's own value (a toggle's
// bool, a slider's float) instead of "arg".
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

namespace engine::ui {

struct PersistentCall {
  Ref<SceneObject> target;
  std::string type;  // empty: every component of the target that declares the method
  std::string method;
  reflect::Arg arg;
  Ref<SceneObject> objectArg;  // when the argument is an object
  bool dynamic = false;

  // Calls it; logs (and returns false) when the target is gone or declares no such method.
  bool Invoke(const reflect::Arg& eventValue) const;
};

template <class... A>
class UIEvent {
 public:
  int AddListener(std::function<void(A...)> f) {
    listeners_[next_] = std::move(f);
    return next_++;
  }
  void RemoveListener(int id) { listeners_.erase(id); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(A... a) {
    reflect::Arg value;
    if constexpr (sizeof...(A) == 1) value = ToArg(a...);
    for (const auto& call : persistent) call.Invoke(value);
    // Copied: a listener may add or remove listeners.
    auto copy = listeners_;
    for (auto& [id, f] : copy) f(a...);
  }

  std::vector<PersistentCall> persistent;

 private:
  template <class T>
  static reflect::Arg ToArg(const T& v) {
    if constexpr (std::is_same_v<T, bool>)
      return reflect::Arg(v);
    else if constexpr (std::is_integral_v<T>)
      return reflect::Arg(static_cast<int>(v));
    else if constexpr (std::is_floating_point_v<T>)
      return reflect::Arg(static_cast<float>(v));
    else if constexpr (std::is_convertible_v<T, std::string>)
      return reflect::Arg(std::string(v));
    else
      return reflect::Arg();
  }
  std::map<int, std::function<void(A...)>> listeners_;
  int next_ = 1;
};

}  // namespace engine::ui

namespace engine::reflect {

template <>
struct Codec<ui::PersistentCall> {
  static void Read(const Json& j, ui::PersistentCall& v, ReadContext& c);
  static Json Write(const ui::PersistentCall& v, const WriteContext& w);
};

template <class... A>
struct Codec<ui::UIEvent<A...>> {
  static void Read(const Json& j, ui::UIEvent<A...>& v, ReadContext& c) {
    Codec<std::vector<ui::PersistentCall>>::Read(j, v.persistent, c);
  }
  static Json Write(const ui::UIEvent<A...>& v, const WriteContext& w) {
    return Codec<std::vector<ui::PersistentCall>>::Write(v.persistent, w);
  }
};

}  // namespace engine::reflect
