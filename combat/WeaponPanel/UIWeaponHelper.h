#pragma once
// One button of the weapon-choice panel, for one of the hero's weapon slots: a
// slot with a weapon takes it in hand and closes the panel; an empty slot that
// must still be bought offers to buy it for gems.
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/Sprite.h"

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine
struct WeaponSlot;

namespace Game::Weapons {

class UIWeaponHelper : public engine::Behaviour {
 public:
  static constexpr const char* BuyHeader = "是否购买武器槽?";

  int RelatedSlotIndex = 0;
  engine::Ref<engine::ui::Button> Button;
  engine::Ref<engine::ui::Image> ButtonIcon;
  engine::Ref<engine::ui::Image> WeaponIcon;
  engine::ui::SpritePtr EmptySlotIcon;
  // Shown over an empty slot's button; optional.
  engine::Ref<engine::SceneObject> WaterMark;
  // The shop's picture of a slot still to be bought.
  engine::ui::SpritePtr LockedSlotSprite;
  // The weapon's name under its picture; optional.
  engine::Ref<engine::ui::Text> WeaponName;

  void Awake() override;
  void OnEnable() override;

  // The hero's slot this button stands for; null without a hero or past his slots.
  WeaponSlot* RelatedSlot() const;
  // The slot has an item to buy first and the shop has not sold it.
  bool SlotIsLocked() const;
  void UpdateImage();
  void OnClick();

  // The offer's text for a slot of this gem price.
  static std::string BuyMessage(int price);
};

}  // namespace Game::Weapons
