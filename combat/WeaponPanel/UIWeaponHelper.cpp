/*
 * Draws one slot button of the weapon-choice panel and carries out its click. UpdateImage runs
 * whenever the button is enabled and shows the slot as holding a weapon, empty or locked. OnClick
 * takes an unlocked slot in hand and closes the panel, while a locked one is offered for sale in a
 * yes/no dialog, and the shop's callback redraws the button after the purchase. The slot is looked
 * up afresh on each use, so no copy of its state can go stale here.
 */
#include "combat/WeaponPanel/UIWeaponHelper.h"

#include "combat/Weapon.h"
#include "combat/WeaponController.h"
#include "combat/WeaponManager.h"
#include "combat/WeaponPanel/ChooseWeaponPanel.h"
#include "combat/WeaponPanel/WeaponSlotShop.h"
#include "economy/GameItem.h"
#include "economy/ShopManager.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UniversalYesNoPanel.h"

namespace Game::Weapons {

ENGINE_REFLECT(UIWeaponHelper, engine::Behaviour) {
  t.Field("RelatedSlotIndex", &UIWeaponHelper::RelatedSlotIndex);
  t.Field("Button", &UIWeaponHelper::Button);
  t.Field("ButtonIcon", &UIWeaponHelper::ButtonIcon);
  t.Field("WeaponIcon", &UIWeaponHelper::WeaponIcon);
  t.Field("EmptySlotIcon", &UIWeaponHelper::EmptySlotIcon);
  t.Field("WaterMark", &UIWeaponHelper::WaterMark);
  t.Field("LockedSlotSprite", &UIWeaponHelper::LockedSlotSprite);
  t.Field("WeaponName", &UIWeaponHelper::WeaponName);
  t.Method("OnClick", &UIWeaponHelper::OnClick);
  t.Method("UpdateImage", &UIWeaponHelper::UpdateImage);
}

void UIWeaponHelper::Awake() {
  // References set in the data are kept; only missing ones are taken from the button's own object.
  if (!Button) Button.Reset(GetComponent<engine::ui::Button>());
  if (!ButtonIcon) ButtonIcon.Reset(GetComponent<engine::ui::Image>());
}

void UIWeaponHelper::OnEnable() { UpdateImage(); }

WeaponSlot* UIWeaponHelper::RelatedSlot() const {
  WeaponController* weapons = WeaponController::Instance();
  if (!weapons || !weapons->WeaponSet.InRange(RelatedSlotIndex)) return nullptr;
  // This points into the controller's Slots vector, so use it at once and don't store it: a resize
  // of the vector would leave it dangling.
  return &weapons->WeaponSet.Slots[static_cast<size_t>(RelatedSlotIndex)];
}

bool UIWeaponHelper::SlotIsLocked() const {
  const WeaponSlot* slot = RelatedSlot();
  const GameItem* item = slot ? slot->BuyToUnlock.Get() : nullptr;
  // No hero, an index out of range and a slot without an unlock item all end here as not locked.
  if (!item) return false;
  const ShopManager* shop = ShopManager::Instance();
  // Without a shop the purchase can't be confirmed, so a slot that has an unlock item counts as
  // locked.
  return !shop || !shop->BoughtAlredy(*item);
}

void UIWeaponHelper::UpdateImage() {
  const WeaponSlot* slot = RelatedSlot();
  engine::ui::Button* button = Button.Get();
  engine::ui::Image* icon = WeaponIcon.Get();
  engine::ui::Text* name = WeaponName.Get();
  // The fists' slot has no template, only its copy on the hero: it is a weapon too.
  const engine::SceneObject* weaponObject = nullptr;
  if (slot)
    weaponObject = slot->WeaponPrefab     ? slot->WeaponPrefab.Get()
                   : slot->WeaponInstance ? slot->WeaponInstance->gameObject()
                                          : nullptr;
  engine::ui::SpritePtr picture;
  if (weaponObject) {
    if (button) button->interactable = true;
    const ::Weapon* weapon = weaponObject->GetComponent<::Weapon>();
    picture = weapon ? weapon->image : nullptr;
    if (name) name->text = weaponObject->name;
    if (engine::SceneObject* mark = WaterMark.Get()) mark->SetActive(false);
  } else {
    const bool locked = SlotIsLocked();
    // A locked slot stays clickable because the click opens the purchase offer; an empty unlocked
    // one has nothing to take, so its button is dead.
    if (button) button->interactable = locked;
    picture = locked ? LockedSlotSprite : EmptySlotIcon;
    if (name) name->text.clear();
    if (engine::SceneObject* mark = WaterMark.Get()) mark->SetActive(true);
  }
  if (icon) {
    icon->sprite = picture;
    // No picture leaves the frame empty rather than a white box.
    icon->SetEnabled(picture != nullptr);
  }
}

// Asks whether to spend the price, in diamonds, on the weapon slot; a price of 50 puts "50"
// between the two Chinese parts.
std::string UIWeaponHelper::BuyMessage(int price) {
  return "你真的要用 " + std::to_string(price) + " 钻石，购买武器槽吗" + " ?";
}

void UIWeaponHelper::OnClick() {
  if (!SlotIsLocked()) {
    // Checked again here because SlotIsLocked also answers false when there is no hero.
    WeaponController* weapons = WeaponController::Instance();
    if (!weapons) {
      engine::log::Warning("weapon choice: no hero to take slot {}", RelatedSlotIndex);
      return;
    }
    weapons->ChooseSlot(RelatedSlotIndex);
    WeaponManager* manager = WeaponManager::Instance();
    // The manager closes the panel if it knows one; otherwise the holder's own Panel is closed
    // directly.
    if (manager && manager->chooseWeaponPanel)
      manager->CloseWeaponPanel();
    else if (ChooseWeaponManager* holder = ChooseWeaponManager::Instance())
      if (ChooseWeaponPanel* panel = holder->Panel.Get()) panel->ClosePanel();
    return;
  }
  // RelatedSlot can't be null here: SlotIsLocked returned true, which takes both a slot and its
  // unlock item.
  const GameItem* item = RelatedSlot()->BuyToUnlock.Get();
  auto* dialog = Game::UI::UniversalYesNoPanel::Instance();
  if (!dialog) {
    engine::log::Warning("weapon choice: no yes/no dialog to offer slot {}", RelatedSlotIndex);
    return;
  }
  WeaponSlotShop* shop = WeaponSlotShop::Instance();
  // A missing shop counts as unable to buy. The offer is still displayed, with this flag passed to
  // the dialog.
  const bool cannotBuy = !shop || !shop->ItemAvailableForBuy(*item) || !shop->EnoughMoneyToBuyItem(*item);
  // The answer comes later, when the button or the item may be gone. The callbacks therefore hold
  // references and test them before use, instead of capturing raw pointers.
  engine::Ref<UIWeaponHelper> self(this);
  engine::Ref<const GameItem> wanted(item);
  dialog->DisplayOffer(
      std::string(BuyHeader), BuyMessage(item->ShopVariables.price),
      [self, wanted] {
        // Looked up again when the player accepts, as the shop found before the dialog opened may
        // no longer exist.
        WeaponSlotShop* seller = WeaponSlotShop::Instance();
        if (!seller || !wanted) return;
        seller->BuySlot(*wanted.Get(), [self] {
          if (UIWeaponHelper* button = self.Get()) button->UpdateImage();
        });
      },
      nullptr, cannotBuy);
}

}  // namespace Game::Weapons
