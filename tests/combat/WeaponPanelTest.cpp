#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/WeaponManager.h"
#include "combat/WeaponPanel/ChooseWeaponPanel.h"
#include "combat/WeaponPanel/UIWeaponHelper.h"
#include "combat/WeaponPanel/WeaponSlotShop.h"
#include "core/GameplayUtils.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/combat/WeaponsFixture.h"
#include "ui/UniversalYesNoPanel.h"

namespace weapons_test {
namespace {

using Game::UI::UniversalYesNoPanel;
using Game::Weapons::ChooseWeaponManager;
using Game::Weapons::ChooseWeaponPanel;
using Game::Weapons::UIWeaponHelper;

// The shop's slot sale until the shop's weapon dialog sells slots itself.
class SlotShop : public WeaponSlotShop {
 public:
  // Set by the tests to decide whether the dialog's yes button can be pressed.
  bool available = true, affordable = true;
  std::vector<const GameItem*> sold;
  bool ItemAvailableForBuy(const GameItem&) const override { return available; }
  bool EnoughMoneyToBuyItem(const GameItem&) const override { return affordable; }
  // The ownership is written before the callback runs. The callback refreshes the button, which
  // would still find the slot locked if the order were reversed.
  void BuySlot(const GameItem& item, std::function<void()> bought) override {
    sold.push_back(&item);
    ShopManager::Instance()->SetBIValue(item.ID, 1, item.ShopVariables.gemPrice);
    bought();
  }
};

// The tests compare sprites by pointer, so each call makes a distinct one. The name only helps
// when reading a failure.
engine::ui::SpritePtr NamedSprite(const char* name) {
  auto s = std::make_shared<engine::ui::Sprite>();
  s->name = name;
  return s;
}

// The hero's slots: fists, a melee weapon, an empty slot and one still to be
// bought for 30 gems; a panel with a button for each, and the yes/no dialog.
class WeaponPanelTest : public WeaponsFixture {
 protected:
  void SetUp() override {
    WeaponsFixture::SetUp();
    // The shop is reached through a global pointer to this fixture's own member, so TearDown has
    // to clear it before the fixture goes away.
    WeaponSlotShop::SetInstance(&slotShop);
    hero = MakeHero();
    holder = hero->GetComponent<WeaponController>();
    engine::SceneObject* placeholder = rt.world().CreateObject("WeaponsPlaceholder", hero->transform());
    MeleeWeapon* fists = MakeMelee(placeholder, {MeleeAttackState::PunchRight1}, 0.5f, 0.5f, 10);
    bat = MakeMelee(placeholder, {MeleeAttackState::PunchRight1}, 0.5f, 0.5f, 20);
    // The fists get no picture, which gives the tests a weapon whose icon is null.
    bat->image = batPicture;
    slotItem = rt.world().CreateObject("SlotItem")->AddComponent<GameItem>();
    slotItem->ID = 77;
    slotItem->ShopVariables.price = 30;
    slotItem->ShopVariables.gemPrice = true;
    for (int i = 0; i < 4; ++i) {
      WeaponSlot slot;
      slot.WeaponSlotType = i == 0 ? WeaponSlotTypes::None : WeaponSlotTypes::Melee;
      slot.Placeholder = placeholder;
      holder->WeaponSet.Slots.push_back(slot);
    }
    holder->WeaponSet.Slots[0].WeaponInstance = fists;
    holder->WeaponSet.Slots[1].WeaponInstance = bat;
    holder->WeaponSet.Slots[1].WeaponPrefab = bat->gameObject();
    // A slot with such an item counts as locked until the item is owned. Slot 2 has none, so it is
    // merely empty.
    holder->WeaponSet.Slots[3].BuyToUnlock = slotItem;
    holder->Initialization();

    rt.world().CreateObject("WeaponManager")->AddComponent<Game::Weapons::WeaponManager>();
    engine::SceneObject* root = rt.world().CreateObject(ChooseWeaponManager::ObjectName);
    chooser = root->AddComponent<ChooseWeaponManager>();
    engine::SceneObject* panelObject = rt.world().CreateObject("ChooseWeaponPanel", root->transform());
    panel = panelObject->AddComponent<ChooseWeaponPanel>();
    chooser->Panel = panel;
    for (int i = 0; i < 4; ++i) buttons.push_back(MakeButton(panelObject, i));
    chooser->UIWeaponHelper1 = buttons[0];
    // The panel starts closed, once its buttons have been attached.
    panelObject->SetActive(false);
    dialog = engine::Instantiate(engine::Templates::Get("YesNoPanel"))->GetComponent<UniversalYesNoPanel>();
    rt.Step();
  }
  void TearDown() override {
    WeaponSlotShop::SetInstance(nullptr);
    WeaponsFixture::TearDown();
  }
  UIWeaponHelper* MakeButton(engine::SceneObject* panelObject, int slot) {
    engine::SceneObject* o = rt.world().CreateObject("Slot" + std::to_string(slot), panelObject->transform());
    o->AddComponent<engine::ui::Image>();
    o->AddComponent<engine::ui::Button>();
    auto* helper = o->AddComponent<UIWeaponHelper>();
    // The only link between a button and its slot: an index into the hero's weapon set.
    helper->RelatedSlotIndex = slot;
    helper->WeaponIcon = rt.world().CreateObject("Icon", o->transform())->AddComponent<engine::ui::Image>();
    helper->WaterMark = rt.world().CreateObject("WaterMark", o->transform());
    helper->EmptySlotIcon = emptyPicture;
    helper->LockedSlotSprite = lockedPicture;
    return helper;
  }
  // Refreshes the buttons directly, so the tests can look at them without running a frame after
  // opening.
  void Open() {
    panel->OpenPanel();
    for (UIWeaponHelper* b : buttons) b->UpdateImage();
  }

  SlotShop slotShop;
  TestHero* hero = nullptr;
  WeaponController* holder = nullptr;
  MeleeWeapon* bat = nullptr;
  GameItem* slotItem = nullptr;
  ChooseWeaponManager* chooser = nullptr;
  ChooseWeaponPanel* panel = nullptr;
  std::vector<UIWeaponHelper*> buttons;
  UniversalYesNoPanel* dialog = nullptr;
  engine::ui::SpritePtr batPicture = NamedSprite("Bat"), emptyPicture = NamedSprite("Empty"),
                        lockedPicture = NamedSprite("Locked");
};

// Covers the four states a button can be in. Only the empty slot can't be clicked: the locked one
// must stay clickable, since the click is what brings up the offer. Both of them show the
// watermark.
TEST_F(WeaponPanelTest, EachButtonShowsItsSlot) {
  Open();
  struct Expect {
    bool clickable;
    const engine::ui::Sprite* icon;
    bool watermark;
  };
  const Expect expected[] = {{true, nullptr, false},              // fists: a weapon without a picture
                             {true, batPicture.get(), false},     // the bat
                             {false, emptyPicture.get(), true},   // empty and free: nothing to click
                             {true, lockedPicture.get(), true}};  // still to be bought: the offer
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->Button->interactable, expected[i].clickable);
    EXPECT_EQ(buttons[i]->WeaponIcon->sprite.get(), expected[i].icon);
    EXPECT_EQ(buttons[i]->WaterMark->activeSelf(), expected[i].watermark);
  }
  EXPECT_EQ(chooser->GetUIWeaponHelperByType(ChannelTool::WeaponType::hand), buttons[0]);
  // A type that no button stands for gives null, not some default button.
  EXPECT_EQ(chooser->GetUIWeaponHelperByType(static_cast<ChannelTool::WeaponType>(7)), nullptr);
}

TEST_F(WeaponPanelTest, PickingAWeaponTakesItInHandClosesThePanelAndResumes) {
  // Half speed instead of 1, so that restoring the earlier scale can be told from simply resetting
  // it to normal.
  engine::Time::SetTimeScale(0.5f);
  Open();
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(engine::Time::timeScale(), 0);
  buttons[1]->OnClick();
  EXPECT_EQ(holder->CurrentWeapon(), bat);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(engine::Time::timeScale(), 0.5f) << "the time scale of before the pause comes back";
  // The time scale is global and would carry over into later tests.
  engine::Time::SetTimeScale(1);
}

// A refused opening must not pause the game either, or nothing would be there to resume it.
// Leaving the vehicle is enough for the next attempt to succeed.
TEST_F(WeaponPanelTest, ThePanelDoesNotOpenInAVehicle) {
  facade->sitInVehicle = true;
  panel->OpenPanel();
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(engine::Time::timeScale(), 1);
  facade->sitInVehicle = false;
  panel->OpenPanel();
  EXPECT_TRUE(panel->IsOpen());
  panel->ClosePanel();
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

// A locked slot offers itself for its gem price; the yes button is off when
// the shop cannot sell it, and a purchase turns the button into an empty slot.
TEST_F(WeaponPanelTest, ALockedSlotIsOfferedForItsPrice) {
  struct Case {
    bool available, affordable, yes;
  };
  // Either obstacle alone turns the yes button off. The case that buys must come last, because the
  // slot stays unlocked afterwards and could not be offered again.
  for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
    SCOPED_TRACE(c.yes);
    slotShop.available = c.available;
    slotShop.affordable = c.affordable;
    Open();
    buttons[3]->OnClick();
    EXPECT_EQ(dialog->HeaderText->text, "是否购买武器槽?");
    // The 30 comes from the slot item's price, so the message is put together for each offer.
    EXPECT_EQ(dialog->MessageText->text, "你真的要用 30 钻石，购买武器槽吗 ?");
    EXPECT_EQ(dialog->YesButton->interactable, c.yes);
    EXPECT_EQ(holder->CurrentSlotIndex(), 0) << "an offer takes nothing in hand";
    if (c.yes) {
      dialog->YesClick();
      // Exactly one sale also shows that the two refused offers before it sold nothing.
      EXPECT_EQ(slotShop.sold.size(), 1u);
      EXPECT_FALSE(buttons[3]->SlotIsLocked());
      EXPECT_FALSE(buttons[3]->Button->interactable) << "bought, the slot is an empty one";
      EXPECT_EQ(buttons[3]->WeaponIcon->sprite, emptyPicture);
    } else {
      dialog->NoClick();
    }
    // Closes the panel after each case, so the next one opens it afresh and the game doesn't stay
    // paused at the end.
    panel->ClosePanel();
  }
}

}  // namespace
}  // namespace weapons_test
