/*
 * Checks how Registry::Invoke fills a component parameter when a method is called by name with an
 * object as its argument. Panel and Other are empty and differ only in type, while Switcher
 * records the pointer Open received and how often it ran.
 */
#include <gtest/gtest.h>

#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

using namespace engine;

namespace {

class Panel : public Behaviour {};
class Other : public Behaviour {};

// A switcher whose button data names the panel to open by its object's path.
class Switcher : public Behaviour {
 public:
  Panel* opened = nullptr;
  int calls = 0;
  void Open(Panel* p) {
    opened = p;
    ++calls;
  }
};

}  // namespace

ENGINE_REFLECT(Panel, engine::Behaviour) {}
ENGINE_REFLECT(Other, engine::Behaviour) {}
ENGINE_REFLECT(Switcher, engine::Behaviour) { t.Method("Open", &Switcher::Open); }

namespace {

TEST(MethodArgs, AComponentParameterTakesTheNamedObjectsComponentOfThatType) {
  World w;
  auto* switcher = w.CreateObject("Menu")->AddComponent<Switcher>();
  SceneObject* loading = w.CreateObject("Loading");
  Panel* panel = loading->AddComponent<Panel>();
  SceneObject* plain = w.CreateObject("Plain");
  plain->AddComponent<Other>();

  struct Case {
    const char* what;
    reflect::Arg arg;
    Panel* expected;
  };
  // The casts to Object* hide the static type, so telling a scene object from a component is left
  // to run time.
  for (const Case& c : {Case{"the object", static_cast<Object*>(loading), panel},
                        Case{"the component itself", static_cast<Object*>(panel), panel},
                        Case{"an object without one", static_cast<Object*>(plain), nullptr},
                        Case{"no argument", reflect::Arg{}, nullptr}}) {
    // Without this, a null expectation could pass on a value left by an earlier case.
    switcher->opened = reinterpret_cast<Panel*>(switcher);  // anything but the answer
    ASSERT_TRUE(reflect::Registry::Invoke(switcher, "Open", c.arg)) << c.what;
    EXPECT_EQ(switcher->opened, c.expected) << c.what;
  }
  // Open runs even when its parameter resolves to null.
  EXPECT_EQ(switcher->calls, 4);
}

}  // namespace
