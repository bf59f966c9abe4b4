#pragma once
// The weapon-choice panel of the HUD, and the holder that gives other code its
// buttons by weapon category. The panel pauses the game while it shows; it
// does not open while the hero sits in a vehicle.
//
// The holder lives on the active object "ChooseWeaponManager" (the panel under
// it stays hidden until opened) and opens or closes the panel on the
// "ChooseWeapon" button (Tab on the desktop).
#include "core/ChannelTool.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class SceneObject;
}

namespace Game::Weapons {

class UIWeaponHelper;

class ChooseWeaponPanel : public engine::Behaviour {
 public:
  // Nothing while the hero sits in a vehicle; else shows the panel and pauses.
  void OpenPanel();
  void ClosePanel();
  bool IsOpen() const;

 private:
  // The pause frees a locked mouse; a pick gives it back to the camera.
  bool relockCursor_ = false;
};

class ChooseWeaponManager : public engine::Behaviour {
 public:
  static constexpr const char* ObjectName = "ChooseWeaponManager";
  static constexpr const char* ToggleButton = "ChooseWeapon";

  engine::Ref<ChooseWeaponPanel> Panel;
  engine::Ref<UIWeaponHelper> UIWeaponHelper1, UIWeaponHelper2, UIWeaponHelper3, UIWeaponHelper4, UIWeaponHelper5;

  // The stored holder, else the one on the object of its name.
  static ChooseWeaponManager* Instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // hand 1, coldweapon 2, pistol 3, smallweapon 4, heavyweapon 5; null for anything else.
  UIWeaponHelper* GetUIWeaponHelperByType(ChannelTool::WeaponType type) const;
};

}  // namespace Game::Weapons
