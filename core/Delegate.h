#pragma once
// A callback that can be compared with another. Listeners are often registered
// again every time an object is handed out, so a list must be able to tell that
// "the same method on the same object" is already there:
//
//   Delegate<void(SceneObject*)> a(this, &Spawner::OnReturned);   // equal to any other
//   Delegate<void(SceneObject*)> b(this, &Spawner::OnReturned);   // binding of that pair
//   Delegate<void()> c = [] { ... };   // a lambda equals only copies of itself
//   Delegate<void()> d = &FreeFunction;   // equal to another delegate of the same function
//
// A delegate bound to an engine object turns empty once that object is destroyed,
// so a stale listener is skipped instead of being called on freed memory.
#include "engine/object/Object.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  using Function = std::function<R(A...)>;

  Delegate() = default;
  Delegate(std::nullptr_t) {}

  template <class T>
  Delegate(T* target, R (T::*method)(A...)) {
    Bind(target, method);
  }
  template <class T>
  Delegate(const T* target, R (T::*method)(A...) const) {
    Bind(target, method);
  }
  Delegate(R (*function)(A...)) {
    if (!function) return;
    kind_ = Kind::Free;
    std::memcpy(method_.data(), &function, sizeof(function));
    fn_ = std::make_shared<const Function>(function);
  }
  template <class F>
    requires(std::is_invocable_r_v<R, F&, A...> && !std::is_same_v<std::decay_t<F>, Delegate> &&
             !std::is_pointer_v<std::decay_t<F>> && !std::is_same_v<std::decay_t<F>, std::nullptr_t>)
  Delegate(F&& callable) {
    if constexpr (std::is_same_v<std::decay_t<F>, Function>)
      if (!callable) return;
    kind_ = Kind::Callable;
    fn_ = std::make_shared<const Function>(std::forward<F>(callable));
  }

  // Set, and its target (when that is an engine object) still alive.
  explicit operator bool() const { return fn_ && (!token_ || token_->object); }

  R operator()(A... args) const {
    if (!*this) throw std::bad_function_call();
    return (*fn_)(std::forward<A>(args)...);
  }

  // The same method on the same target, the same free function, or copies of one callable.
  bool operator==(const Delegate& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
      case Kind::Empty: return true;
      case Kind::Callable: return fn_ == o.fn_;
      case Kind::Free: return method_ == o.method_;
      case Kind::Bound: return target_ == o.target_ && methodType_ == o.methodType_ && method_ == o.method_;
    }
    return false;
  }

  const void* Target() const { return target_; }

 private:
  enum class Kind { Empty, Callable, Free, Bound };

  template <class T, class M>
  void Bind(T* target, M method) {
    static_assert(sizeof(M) <= sizeof(method_), "member pointer larger than expected");
    if (!target || !method) return;
    kind_ = Kind::Bound;
    target_ = target;
    methodType_ = typeid(M);
    std::memcpy(method_.data(), &method, sizeof(M));
    if constexpr (std::is_base_of_v<engine::Object, std::remove_const_t<T>>)
      token_ = static_cast<const engine::Object*>(target)->Token();
    fn_ = std::make_shared<const Function>(
        [target, method](A... args) -> R { return (target->*method)(std::forward<A>(args)...); });
  }

  Kind kind_ = Kind::Empty;
  std::shared_ptr<const Function> fn_;
  const void* target_ = nullptr;
  std::type_index methodType_ = typeid(void);
  std::array<unsigned char, 2 * sizeof(void*)> method_{};
  std::shared_ptr<engine::ObjectToken> token_;
};
