#pragma once
// The base of everything that lives in a scene: scene objects and their components.
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Shared by an object and every weak handle to it; cleared when the object is destroyed.
struct ObjectToken {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instanceId_; }
  const std::shared_ptr<ObjectToken>& Token() const { return token_; }
  // True until the object is actually removed (end of the frame it was destroyed in).
  bool Alive() const { return token_->object != nullptr; }

 private:
  int instanceId_;
  std::shared_ptr<ObjectToken> token_;
};

// A weak handle: reads as null once the object it names is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U>
  Ref(const Ref<U>& o) : ptr_(o.ptr_), token_(o.token_) {}

  void Reset(T* p = nullptr) {
    ptr_ = p;
    if (p) token_ = static_cast<const Object*>(p)->Token();
    else token_.reset();
  }
  T* Get() const { return token_ && token_->object ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  // A raw pointer of exactly its own type: without this, comparing with a
  // `T*` weighs the qualification conversion above against `operator T*()` and
  // the built-in comparison, which clang rightly calls ambiguous.
  template <class U>
  requires std::is_convertible_v<U*, const T*>
  bool operator==(U* p) const { return Get() == p; }

 private:
  template <class U> friend class Ref;
  T* ptr_ = nullptr;
  std::shared_ptr<ObjectToken> token_;
};

// A handle to an object through one of its interfaces (an interface is not an Object).
template <class I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(I* p, const Object* owner) : ptr_(p), token_(owner ? owner->Token() : nullptr) {}
  I* Get() const { return token_ && token_->object ? ptr_ : nullptr; }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  I* ptr_ = nullptr;
  std::shared_ptr<ObjectToken> token_;
};

}  // namespace engine
