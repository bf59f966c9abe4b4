/*
 * Keeps HUD marks over world targets: one static mark set up in the editor and a list of marks
 * added at run time. LateUpdate decides for each mark whether it shows, and UpdateMarkPosition
 * projects the target, holds the result inside a frame and places the view there. Callers share
 * each MarkContainer with the list; removal empties the list's entry at once, and the next
 * LateUpdate drops it. The map signal enables or disables the whole component, and the marks'
 * parent object follows.
 */
#include "ui/UIMarkManager.h"

#include <algorithm>
#include <stdexcept>

#include "core/FastMath.h"
#include "engine/log/Log.h"
#include "engine/math/Vectors.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Templates.h"
#include "player/PlayerCharacter.h"
#include "player/PlayerInteractionsManager.h"
#include "ui/MiniMapSignal.h"
#include "ui/ScreenPlacement.h"

namespace Game::GlobalComponent {

// A null view is accepted: the container then keeps its target, distance and offset, and the
// manager's update steps skip the missing view.
MarkContainer::MarkContainer(UIMarkViewBase* view, engine::Transform* t, const MarkDetails& details) {
  mark.Reset(view);
  SetTarget(t);
  if (view) {
    view->SetIconSprite(details.icon);
    view->SetIconColor(details.color);
    view->transform()->SetLocalScale(details.scale);
  }
  MinDistanceView = details.hideDistance;
  offset = engine::Vector3(details.offset.x, details.offset.y, 0);
}

// The object is stored and its transform looked up on each call, so callers must check for null
// once the target is gone.
engine::Transform* MarkContainer::Target() const {
  engine::SceneObject* o = target.Get();
  return o ? o->transform() : nullptr;
}

void MarkContainer::SetTarget(engine::Transform* t) { target.Reset(t ? t->gameObject() : nullptr); }

// Destroys the view but only forgets the target, which belongs to the world. A second call finds
// both references empty and does nothing.
void MarkContainer::FreeResources() {
  target.Reset();
  if (UIMarkViewBase* view = mark.Get()) engine::World::Destroy(view->gameObject());
  mark.Reset();
}

// Lists the container's own fields so that the manager can register m_StaticMark as a single
// nested field.
void MarkContainer::Reflect(engine::reflect::FieldList<MarkContainer>& t) {
  t.Field("mark", &MarkContainer::mark);
  t.Field("target", &MarkContainer::target);
  t.Field("MinDistanceView", &MarkContainer::MinDistanceView);
  t.Field("offset", &MarkContainer::offset);
}

}  // namespace Game::GlobalComponent

using engine::Vector3;
using Game::GlobalComponent::MarkContainer;

namespace {
engine::Ref<UIMarkManager> instance;
// How far out a target behind the camera is pushed before it meets the frame.
constexpr float kBehindReach = 20;
}  // namespace

UIMarkManager* UIMarkManager::Instance() { return instance.Get(); }
bool UIMarkManager::InstanceExist() { return instance.Get() != nullptr; }

void UIMarkManager::Awake() {
  instance.Reset(this);
  // Room for 64 marks without reallocation; it is not a limit.
  m_DinamicMarks.reserve(64);
}

void UIMarkManager::Start() {
  // A camera set in the editor wins over the main one.
  if (!m_Camera) m_Camera.Reset(engine::Camera::main());
  signalListener_ = Game::UI::MiniMapSignal::Subscribe([this](bool signal) { OnChangeSignal(signal); });
}

void UIMarkManager::OnDestroy() {
  // The subscribed callback captures this, so it has to be removed before the manager is gone.
  Game::UI::MiniMapSignal::Unsubscribe(signalListener_);
  if (instance.Get() == this) instance.Reset();
}

void UIMarkManager::OnEnable() {
  if (engine::SceneObject* parent = m_MarkParent.Get()) parent->SetActive(true);
}

void UIMarkManager::OnDisable() {
  if (engine::SceneObject* parent = m_MarkParent.Get()) parent->SetActive(false);
}

// The subscription lasts until OnDestroy, not OnDisable: a manager switched off by a lost signal
// must still hear the signal return.
void UIMarkManager::OnChangeSignal(bool hasSignal) { SetEnabled(hasSignal); }

void UIMarkManager::ActivateStaticMark(bool active) {
  UIMarkViewBase* view = m_StaticMark.mark.Get();
  if (view && view->gameObject()->activeSelf() != active) view->gameObject()->SetActive(active);
}

// The kind and the template are checked before anything is created, so a throw leaves no stray
// view and no entry in the list. The container returned is the one in the list, and
// RemoveDinamicMarks finds it by that identity.
std::shared_ptr<MarkContainer> UIMarkManager::AddDinamicMark(engine::Transform* target, const std::string& typeMark) {
  const MarkListBase* kinds = m_MarksData.get();
  if (!kinds)
    throw std::invalid_argument("UIMarkManager on '" + gameObject()->name +
                                "': m_MarksData is not set, so mark kind '" + typeMark + "' cannot be made");
  const auto& details = kinds->GetMarkByType(typeMark);
  const engine::SceneObject* templ = m_MarkTemplate.Get();
  if (!templ) throw std::invalid_argument("UIMarkManager on '" + gameObject()->name + "': m_MarkTemplate is not set");
  engine::SceneObject* parent = m_MarkParent.Get();
  engine::SceneObject* viewObject = engine::Instantiate(templ, parent ? parent->transform() : nullptr);
  // The copy is switched on explicitly, so the template itself may be kept inactive in the scene.
  viewObject->SetActive(true);
  auto container = std::make_shared<MarkContainer>(viewObject->GetComponent<UIMarkViewBase>(), target, details);
  m_DinamicMarks.push_back(container);
  return container;
}

// A null or unknown container is ignored. The caller's pointer stays valid after removal, but its
// target and view are empty.
void UIMarkManager::RemoveDinamicMarks(const std::shared_ptr<MarkContainer>& container) {
  if (!container) return;
  for (auto& entry : m_DinamicMarks)
    if (entry == container) {
      entry->FreeResources();
      // Emptied rather than erased, so a removal made while the list is being walked does not
      // shift the entries.
      entry.reset();
      return;
    }
}

bool UIMarkManager::IsCanViewMark() const {
  const engine::SceneObject* dialog = m_DialogWindow.Get();
  return !(dialog && dialog->activeInHierarchy());
}

float UIMarkManager::GetDistance(const MarkContainer& container) const {
  const engine::Transform* target = container.Target();
  // A missing target counts as distance 0, so a mark with a positive MinDistanceView is hidden.
  if (!target) return 0;
  Vector3 from(0, 0, 0);
  // Measured from the hero if there is one, otherwise from a point in front of the camera at the
  // middle of the view; with neither, from the world origin.
  if (auto* hero = dynamic_cast<engine::Component*>(PlayerInteractionsManager::Player()))
    from = hero->transform()->position();
  else if (const engine::Camera* cam = m_Camera.Get())
    from = cam->ViewportToWorldPoint(Vector3(0.5f, 0.5f, 0.5f));
  return engine::math::Distance(from, target->position());
}

Vector3 UIMarkManager::ClampToFrame(const Vector3& targetViewport) const {
  Vector3 p = targetViewport;
  // A target in front of the camera and inside the frame needs no clamping. One behind it takes
  // the edge even if its projection falls inside.
  if (p.z >= 0 && Game::Tools::FastMath::PointInRect(p, m_RectView)) return p;
  if (p.z < 0) {
    // The projection of a point behind the eye is mirrored through the centre: flip it back.
    const Vector3 flat(targetViewport.x, targetViewport.y, 0);
    // With a centre of (0.5, 0.5, 0), a point behind the eye projected at (0.7, 0.5) gives the
    // direction (-0.2, 0), stretched to 20: p becomes (-19.5, 0.5), and the mark lands on the left
    // edge.
    p = CenterViewPort + Game::Tools::FastMath::SetVectorLength(CenterViewPort - flat, kBehindReach);
  }
  // The mark sits where the line from the centre towards p meets the frame, so it still shows the
  // direction of the target.
  return Game::Tools::FastMath::LineIntersectionRect(CenterViewPort, p, m_RectView);
}

void UIMarkManager::UpdateMarkPosition(MarkContainer& container) {
  const engine::Transform* target = container.Target();
  UIMarkViewBase* view = container.mark.Get();
  const engine::Camera* cam = m_Camera.Get();
  if (!target || !view || !cam) return;
  // The offset is added in world units before projection, so it looks smaller on screen as the
  // target gets farther away.
  viewportPos = cam->WorldToViewportPoint(target->position() + container.offset);
  Vector3 p = ClampToFrame(viewportPos);
  // The depth has served its purpose in ClampToFrame; only the flat position is turned into screen
  // pixels.
  p.z = 0;
  const Vector3 screen = cam->ViewportToScreenPoint(p);
  if (engine::ui::RectTransform* rect = view->Rect()) Game::UI::PlaceAtScreenPoint(*rect, {screen.x, screen.y});
}

void UIMarkManager::UpdateMarkDistanceLabel(MarkContainer& container, float distance) {
  // Only a UIMarkView has a distance label; for other views the cast gives null and nothing
  // happens.
  if (auto* view = dynamic_cast<UIMarkView*>(container.mark.Get())) view->UpdateDistanceLabel(distance);
}

void UIMarkManager::HideMark(MarkContainer& container, bool hidden) {
  if (UIMarkViewBase* view = container.mark.Get()) view->Hide(hidden);
}

void UIMarkManager::LateUpdate() {
  const bool canView = IsCanViewMark();
  if (m_StaticMark.mark) {
    if (!canView) {
      HideMark(m_StaticMark, true);
    } else {
      const float d = GetDistance(m_StaticMark);
      // With a MinDistanceView of 10 the mark hides at 8 and shows at 10 or 12; 0 or less turns
      // the rule off.
      if (d < m_StaticMark.MinDistanceView && m_StaticMark.MinDistanceView > 0) {
        HideMark(m_StaticMark, true);
      } else {
        HideMark(m_StaticMark, false);
        UpdateMarkPosition(m_StaticMark);
        UpdateMarkDistanceLabel(m_StaticMark, d);
      }
    }
  }
  for (const auto& entry : m_DinamicMarks) {
    // Entries emptied by RemoveDinamicMarks remain until the end of this method.
    if (!entry) continue;
    MarkContainer& c = *entry;
    const engine::Transform* target = c.Target();
    // The same distance rule as for the static mark, but the target must also be active in the
    // scene. The distance comes last, so it is computed only for marks that could otherwise show.
    const bool show = canView && target && target->gameObject()->activeInHierarchy() &&
                      (c.MinDistanceView <= 0 || c.MinDistanceView <= GetDistance(c));
    HideMark(c, !show);
    if (show) UpdateMarkPosition(c);
  }
  // Done after the loop, because erasing inside it would invalidate the iteration.
  std::erase_if(m_DinamicMarks, [](const std::shared_ptr<MarkContainer>& e) { return !e; });
}

ENGINE_REFLECT(UIMarkManager, engine::Behaviour) {
  t.Field("m_StaticMark", &UIMarkManager::m_StaticMark);
  t.Field("m_Camera", &UIMarkManager::m_Camera);
  t.Field("m_RectView", &UIMarkManager::m_RectView);
  t.Field("CenterViewPort", &UIMarkManager::CenterViewPort);
  t.Field("m_DialogWindow", &UIMarkManager::m_DialogWindow);
  t.Field("m_MarksData", &UIMarkManager::m_MarksData);
  t.Field("m_MarkParent", &UIMarkManager::m_MarkParent);
  t.Field("m_MarkTemplate", &UIMarkManager::m_MarkTemplate);
}
