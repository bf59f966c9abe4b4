#pragma once
// The base of a plain (non-component) object that exists once per run: made on
// first use with its parameterless constructor, initialised, and kept by the
// GlobalObjectManager, so it survives every scene load.
//
//   class EventManager : public GlobalObject<EventManager> { ... };
//   EventManager::Instance()->DispatchClientEvent(...);
#include "core/GlobalObjectManager.h"
#include "core/IGlobalObject.h"

#include <memory>

template <class T>
class GlobalObject : public IGlobalObject {
 public:
  static T* Instance() {
    if (!_instance) {
      auto made = std::make_unique<T>();
      _instance = made.get();
      made->Init();
      GlobalObjectManager::Retain(std::move(made));
    }
    return _instance;
  }

  virtual void Init() {}
  void Active() override {}
  void Release() override { _instance = nullptr; }

 protected:
  static inline T* _instance = nullptr;
};
