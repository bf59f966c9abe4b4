/*
 * Leads the player to one shop item by comparing the shop's current choice with the target every
 * frame. SetTargetItem looks up the item's category and object once and narrows the category list.
 * Update then moves a single highlight from the category to the item and finally lights the buy
 * button. The shop is reached through HighlightShop::current, which may be null at any call.
 */
#include "ui/UIHighlightsManager.h"

#include "engine/reflect/Registry.h"

using Game::UI::HighlightShop;

namespace {
engine::Ref<UIHighlightsManager> instance;

void Show(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (engine::SceneObject* obj = o.Get()) obj->SetActive(active);
}
// Takes the bare pointers the shop hands out, which may be null.
void Show(engine::SceneObject* o, bool active) {
  if (o) o->SetActive(active);
}
}  // namespace

UIHighlightsManager* UIHighlightsManager::Instance() { return instance.Get(); }
bool UIHighlightsManager::InstanceExist() { return instance.Get() != nullptr; }

void UIHighlightsManager::Awake() { instance.Reset(this); }

void UIHighlightsManager::OnDestroy() {
  // Leaves the slot alone if another manager has taken it since.
  if (instance.Get() == this) instance.Reset();
}

void UIHighlightsManager::SetTargetItem(int itemId) {
  HighlightShop* shop = HighlightShop::current;
  if (itemId != NoItem && shop) {
    engine::SceneObject* item = nullptr;
    int category = -1;
    // A failed lookup may have written to category, so it is put back to -1; then only the
    // categories kept in view stay visible.
    if (!shop->Locate(itemId, category, item)) category = -1;
    targetItem_ = itemId;
    m_TargetShopCategory = category;
    m_TargetShopItem.Reset(item);
    for (int i = 0; i < shop->CategoryCount(); ++i) {
      // With five categories, the target in 2 and 4 kept in view, 2 and 4 are shown while 0, 1 and
      // 3 are hidden.
      const bool keep = i == category || shop->CategoryKeptInView(i);
      Show(shop->CategoryObject(i), keep);
      // The kept categories show collapsed: only the target's item is to be found.
      Show(shop->CategoryContainer(i), false);
    }
    return;
  }
  if (shop)
    for (int i = 0; i < shop->CategoryCount(); ++i) Show(shop->CategoryObject(i), true);
  // Reached for NoItem and also when no shop is registered; the id is stored in both cases, but
  // without a category or an object.
  targetItem_ = itemId;
  m_TargetShopCategory = -1;
  m_TargetShopItem.Reset();
}

void UIHighlightsManager::ActivateShopButtonsHighlights(bool active) {
  for (const auto& b : m_ShopButtons) Show(b, active);
}
void UIHighlightsManager::ActivateExitShopButtonsHighlights(bool active) { Show(m_ExitShopButton, active); }
void UIHighlightsManager::ActivateBuyShopButtonsHighlights(bool active) { Show(m_BuyShopButton, active); }
void UIHighlightsManager::ActivateDinamicHighLight(bool active) { Show(m_DinamicHighLights, active); }

void UIHighlightsManager::SetPositionDinamicHighLight(const engine::Vector3& position) {
  if (engine::SceneObject* h = m_DinamicHighLights.Get()) h->transform()->SetPosition(position);
}

void UIHighlightsManager::Update() {
  HighlightShop* shop = HighlightShop::current;
  const engine::SceneObject* list = shop ? shop->CategoryList() : nullptr;
  // Without a target, a shop, a chosen item or a visible category list there is nothing to point
  // at, so both highlights go out.
  if (targetItem_ == NoItem || !shop || shop->CurrentItemId() < 0 || !list || !list->activeInHierarchy()) {
    ActivateDinamicHighLight(false);
    ActivateBuyShopButtonsHighlights(false);
    return;
  }
  // The ids are compared first: once the target itself is chosen, only buying is left, whatever
  // category is active.
  if (shop->CurrentItemId() == targetItem_) {
    ActivateDinamicHighLight(false);
    ActivateBuyShopButtonsHighlights(true);
  } else if (shop->ActiveCategory() != m_TargetShopCategory) {
    // If the category has no object, the highlight keeps its last position.
    if (engine::SceneObject* category = shop->CategoryObject(m_TargetShopCategory))
      SetPositionDinamicHighLight(category->transform()->position());
    ActivateDinamicHighLight(true);
    ActivateBuyShopButtonsHighlights(false);
  } else if (shop->CurrentItemObject() != m_TargetShopItem.Get()) {
    // Right category but another item chosen: the highlight goes to the target's own object.
    if (engine::SceneObject* item = m_TargetShopItem.Get()) SetPositionDinamicHighLight(item->transform()->position());
    ActivateDinamicHighLight(true);
    ActivateBuyShopButtonsHighlights(false);
  } else {
    // The chosen object is the target's object although the ids differ, so neither highlight is
    // shown.
    ActivateDinamicHighLight(false);
    ActivateBuyShopButtonsHighlights(false);
  }
}

ENGINE_REFLECT(UIHighlightsManager, engine::Behaviour) {
  t.Field("m_ShopButtons", &UIHighlightsManager::m_ShopButtons);
  t.Field("m_ExitShopButton", &UIHighlightsManager::m_ExitShopButton);
  t.Field("m_BuyShopButton", &UIHighlightsManager::m_BuyShopButton);
  t.Field("m_DinamicHighLights", &UIHighlightsManager::m_DinamicHighLights);
}
