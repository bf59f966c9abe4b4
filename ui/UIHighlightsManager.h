#pragma once
// The guide of a quest task that asks the player to buy an item: the shop shows
// only the categories that matter and a highlight marks where to tap next.
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"

namespace Game::UI {

// What the guide needs of the shop screen; the shop screen implements it and
// registers itself while it lives.
class HighlightShop {
 public:
  virtual ~HighlightShop() = default;
  virtual int CategoryCount() const = 0;
  virtual engine::SceneObject* CategoryObject(int category) const = 0;
  virtual engine::SceneObject* CategoryContainer(int category) const = 0;
  // Money and bonus categories stay in view while the guide runs.
  virtual bool CategoryKeptInView(int category) const = 0;
  // The category and item object of a catalogue item; false when the shop has none.
  virtual bool Locate(int itemId, int& category, engine::SceneObject*& item) const = 0;
  // -1 when no item is chosen.
  virtual int CurrentItemId() const = 0;
  virtual engine::SceneObject* CurrentItemObject() const = 0;
  virtual int ActiveCategory() const = 0;
  virtual engine::SceneObject* CategoryList() const = 0;

  static inline HighlightShop* current = nullptr;
};

}  // namespace Game::UI

class UIHighlightsManager : public engine::Behaviour {
 public:
  static constexpr int NoItem = -1;

  std::vector<engine::Ref<engine::SceneObject>> m_ShopButtons;
  engine::Ref<engine::SceneObject> m_ExitShopButton;
  engine::Ref<engine::SceneObject> m_BuyShopButton;
  engine::Ref<engine::SceneObject> m_DinamicHighLights;

  static UIHighlightsManager* Instance();
  static bool InstanceExist();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // NoItem clears the guide and shows every category again.
  void SetTargetItem(int itemId);
  void ActivateShopButtonsHighlights(bool active);
  void ActivateExitShopButtonsHighlights(bool active);
  void ActivateBuyShopButtonsHighlights(bool active);
  void ActivateDinamicHighLight(bool active);
  void SetPositionDinamicHighLight(const engine::Vector3& position);

  int TargetItem() const { return targetItem_; }
  int TargetShopCategory() const { return m_TargetShopCategory; }

 private:
  int targetItem_ = NoItem;
  int m_TargetShopCategory = -1;
  engine::Ref<engine::SceneObject> m_TargetShopItem;
};
