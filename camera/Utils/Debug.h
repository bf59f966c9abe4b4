#pragma once
// The camera kit's safe object toggles and logging: every operation takes a
// missing object as "nothing to do" (except GetCentroid, which needs one).
#include <string>
#include <string_view>
#include <utility>

#include "engine/log/Log.h"
#include "engine/math/Types.h"

namespace engine {
class Object;
class SceneObject;
}  // namespace engine

namespace Game::Character::Utils {

class Debug {
 public:
  static void SetActive(engine::SceneObject* obj, bool status);
  static bool IsActive(const engine::SceneObject* obj);
  // Children first, depth first, then obj.
  static void SetActiveRecursively(engine::SceneObject* obj, bool status);
  // Every mesh renderer under obj (inactive ones too when includeInactive).
  static void SetVisible(engine::SceneObject* obj, bool status, bool includeInactive);
  static void EnableCollider(engine::SceneObject* obj, bool status);
  // At the end of the frame while the game runs; at once otherwise. Assets are
  // not objects of the world here, so allowDestroyingAssets changes nothing.
  static void Destroy(engine::Object* obj, bool allowDestroyingAssets = false);
  // The mean of the bounds centres of the mesh renderers under obj, else obj's position.
  static engine::Vector3 GetCentroid(const engine::SceneObject& obj);

  // A failed condition is logged as an error; in a debug build it also stops
  // in an attached debugger. Without one the game goes on: a trap with nobody
  // to catch it would end the process.
  static void Assert(bool condition, std::string_view message);
  // An information line: a format with its arguments, or a value's text form.
  template <class... A>
  static void Log(fmt::format_string<A...> format, A&&... args) {
    engine::log::Info(format, std::forward<A>(args)...);
  }
  static void ClearLog() {}

  // Whether Assert asks for the debugger break: debug builds only.
  static bool BreaksOnAssert();
};

}  // namespace Game::Character::Utils
