/*
 * Finds the rig's root by name or creates it, then keeps a reference, so the world is searched
 * again only when that reference yields nothing.
 */
#include "camera/Utils/CameraInstance.h"

namespace Game::Character::Utils {

engine::SceneObject* CameraInstance::GetCameraRoot() {
  if (engine::SceneObject* root = cameraRoot.Get()) return root;
  engine::World& world = engine::World::Get();
  engine::SceneObject* root = world.FindAny(RootName);
  if (!root) root = world.CreateObject(RootName);
  cameraRoot.Reset(root);
  return root;
}

}  // namespace Game::Character::Utils
