/*
 * Pins down when two delegates count as equal and when one counts as empty. Bindings to a
 * component are compared by target and method, free functions by address, and wrapped callables by
 * shared origin. A binding also follows its target's life, which needs a Runtime because
 * destruction is completed by a frame.
 */
#include "core/Delegate.h"

#include "engine/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class Listener : public engine::Behaviour {
 public:
  int hits = 0;
  void Hit(int n) { hits += n; }
  void Other(int) {}
};

int freeHits = 0;
void FreeHit(int n) { freeHits += n; }
void FreeOther(int) {}

TEST(Delegate, EqualityIsTheSameMethodOnTheSameTargetOrCopiesOfOneCallable) {
  engine::Runtime rt;
  auto* a = rt.world().CreateObject("A")->AddComponent<Listener>();
  auto* b = rt.world().CreateObject("B")->AddComponent<Listener>();
  using D = Delegate<void(int)>;
  auto lambda = [](int) {};
  // Wrapping gives the callable an identity that copies share; wrapping the same lambda again
  // gives a new one.
  const D shared = lambda;
  const D copy = shared;

  EXPECT_EQ(D(a, &Listener::Hit), D(a, &Listener::Hit));
  EXPECT_FALSE(D(a, &Listener::Hit) == D(b, &Listener::Hit));
  EXPECT_FALSE(D(a, &Listener::Hit) == D(a, &Listener::Other));
  EXPECT_EQ(D(&FreeHit), D(&FreeHit));
  EXPECT_FALSE(D(&FreeHit) == D(&FreeOther));
  EXPECT_EQ(copy, shared);
  EXPECT_FALSE(D(lambda) == shared) << "two wrappings of a lambda are two callbacks";
  EXPECT_EQ(D(), D(nullptr));
  EXPECT_FALSE(D() == D(&FreeHit));
  // An empty std::function must not become a delegate that looks callable.
  EXPECT_FALSE(static_cast<bool>(D(std::function<void(int)>())));

  D(a, &Listener::Hit)(3);
  D{&FreeHit}(2);
  EXPECT_EQ(a->hits, 3);
  EXPECT_EQ(freeHits, 2);
}

TEST(Delegate, ABindingTurnsEmptyOnceItsTargetIsDestroyed) {
  engine::Runtime rt;
  auto* a = rt.world().CreateObject("A")->AddComponent<Listener>();
  Delegate<void(int)> d(a, &Listener::Hit);
  ASSERT_TRUE(static_cast<bool>(d));
  engine::Destroy(a->gameObject());
  // The test checks the binding only after this frame, once the destroyed object is gone.
  rt.Step();
  EXPECT_FALSE(static_cast<bool>(d));
  EXPECT_THROW(d(1), std::bad_function_call);
}

}  // namespace
