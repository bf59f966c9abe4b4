/*
 * Turns touches and the mouse into enter, exit, press, click, drag, drop and scroll events on
 * scene objects. Process picks the pointers of the frame and has the canvases laid out before the
 * first one, since raycasts read the placements of the last layout. Each pointer is then raycast,
 * and its topmost hit drives press and release, hover, drag and scroll, in that order. What must
 * last between frames sits in one PointerEventData per pointer id, the mouse being -1.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

std::unique_ptr<EventSystem>& Instance() {
  static std::unique_ptr<EventSystem> e;
  return e;
}

// The point of a world-space canvas's plane under a screen point, in the canvas's plane coordinates.
bool CanvasPlanePoint(Canvas* c, Vector2 screen, Vector2& out) {
  Camera* cam = Camera::main();
  if (!cam) return false;
  const render::Ray ray = cam->ScreenPointToRay(Vector3(screen, 0));
  const Transform* t = c->transform();
  const Vector3 n = t->rotation() * Vector3(0, 0, 1);
  const float denom = glm::dot(ray.direction, n);
  // A ray almost parallel to the plane has no usable crossing, and dividing by so small a number
  // would throw the point far away.
  if (std::fabs(denom) < 1e-6f) return false;
  const float dist = glm::dot(t->position() - ray.origin, n) / denom;
  // The plane lies behind the ray's origin.
  if (dist < 0) return false;
  out = Vector2(t->InverseTransformPoint(ray.GetPoint(dist)));
  return true;
}

// The nearest shared ancestor, which may be a or b itself. Null when either is null or they sit in
// separate trees; enter and exit walks then run up to the tree's root.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* x = a->transform(); x; x = x->parent())
    for (Transform* y = b->transform(); y; y = y->parent())
      if (x == y) return x->gameObject();
  return nullptr;
}

SceneObject* Parent(SceneObject* o) {
  return o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr;
}

}  // namespace

EventSystem& EventSystem::current() {
  auto& e = Instance();
  if (!e) e = std::make_unique<EventSystem>();
  return *e;
}

// Drops the pointer states too. References taken from current() or Data() dangle afterwards; the
// next current() starts afresh.
void EventSystem::Reset() { Instance().reset(); }

// Creates the state on first use, whereas GetPointerData only looks it up. Each state has its own
// heap allocation, so references to it hold while other pointers are added.
PointerEventData& EventSystem::Data(int id) {
  auto& p = pointers_[id];
  if (!p) {
    p = std::make_unique<PointerEventData>();
    p->pointerId = id;
  }
  return *p;
}

PointerEventData* EventSystem::GetPointerData(int id) {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : it->second.get();
}

bool EventSystem::IsPointerOverGameObject(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second->pointerEnter.Get() != nullptr;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
  RaycastAll(data.position, results);
}

// Walks canvases and their graphics backwards through drawing order, so results run from front to
// back and the first one is the topmost hit.
void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& results) {
  results.clear();
  const auto& canvases = Canvas::SortedBatchCanvases();
  for (auto ci = canvases.rbegin(); ci != canvases.rend(); ++ci) {
    Canvas* c = *ci;
    Vector2 p = screen;
    if (!c->isScreenSpace() && !CanvasPlanePoint(c->rootCanvas(), screen, p)) continue;
    const auto& graphics = c->graphics();
    for (auto gi = graphics.rbegin(); gi != graphics.rend(); ++gi) {
      Graphic* g = *gi;
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
      const auto& pl = g->placement();
      if (pl.canvas != c || !pl.blocksRaycasts) continue;
      if (pl.clipped && !pl.clip.Contains(p)) continue;
      bool inShape = true;
      // Climbs from the innermost shape mask outwards; the point must lie inside every one of
      // them.
      for (const Graphic* m = pl.shapeMask; m && inShape; m = m->placement().shapeMask) inShape = m->ShapeContains(p);
      if (!inShape) continue;
      const RectTransform* rt = g->rectTransform();
      if (!rt || !rt->ContainsScreenPoint(p) || !g->Raycast(p)) continue;
      results.push_back({g->gameObject(), g, c, c->sortingOrder, pl.depth, screen});
    }
  }
}

void EventSystem::HandleEnterExit(PointerEventData& d, SceneObject* newEnter) {
  SceneObject* old = d.pointerEnter.Get();
  // With no object on one side there is no shared ancestor to stop at, so everything recorded as
  // hovered gets its exit.
  if (!newEnter || !old) {
    for (auto& h : d.hovered) ExecuteEvents::Execute<PointerExit>(h.Get(), d);
    d.hovered.clear();
    if (!newEnter) {
      d.pointerEnter.Reset();
      return;
    }
  }
  if (old == newEnter && old) return;
  // Objects above both stay hovered and hear nothing: moving between two sibling buttons in a
  // panel exits one and enters the other, but leaves the panel alone.
  SceneObject* root = CommonRoot(old, newEnter);
  if (old) {
    for (SceneObject* t = old; t && t != root; t = Parent(t)) {
      ExecuteEvents::Execute<PointerExit>(t, d);
      std::erase_if(d.hovered, [t](const Ref<SceneObject>& h) { return h.Get() == t || !h; });
    }
  }
  d.pointerEnter.Reset(newEnter);
  for (SceneObject* t = newEnter; t && t != root; t = Parent(t)) {
    ExecuteEvents::Execute<PointerEnter>(t, d);
    d.hovered.emplace_back(t);
  }
}

// Press and release are separate steps, so a mouse button that goes down and up within one frame
// still makes a full click.
void EventSystem::ProcessPress(PointerEventData& d, SceneObject* current, bool pressed, bool released, bool hovers) {
  if (pressed) {
    d.eligibleForClick = true;
    d.delta = {0, 0};
    d.dragging = false;
    d.useDragThreshold = true;
    d.used = false;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    // The enter events go out before the down event, also for a finger that has only just landed.
    if (d.pointerEnter.Get() != current) HandleEnterExit(d, current);
    SceneObject* press = ExecuteEvents::ExecuteHierarchy<PointerDown>(current, d);
    if (!press) press = ExecuteEvents::GetEventHandler<PointerClick>(current);
    const float now = static_cast<float>(Time::unscaledTime());
    // Measured from the previous press, not the first of the series, so three quick presses count
    // 1, 2, 3. This is why lastPress outlives the release.
    if (press && press == d.lastPress.Get() && now - d.clickTime < multiClickSeconds)
      ++d.clickCount;
    else
      d.clickCount = 1;
    d.clickTime = now;
    // A down handler may have handed the press to another object already.
    if (!d.pointerPress) d.pointerPress.Reset(press);
    d.rawPointerPress.Reset(current);
    d.lastPress.Reset(press);
    if (!d.pointerDrag) d.pointerDrag.Reset(ExecuteEvents::GetEventHandler<Drag>(current));
    if (d.pointerDrag) ExecuteEvents::Execute<InitializePotentialDrag>(d.pointerDrag.Get(), d);
  }
  if (released) {
    ExecuteEvents::Execute<PointerUp>(d.pointerPress.Get(), d);
    SceneObject* upHandler = ExecuteEvents::GetEventHandler<PointerClick>(current);
    // A click needs the release to land on the object that holds the press. Otherwise a running
    // drag offers a drop to what lies under the pointer, and EndDrag follows after the drop.
    if (d.pointerPress && d.pointerPress.Get() == upHandler && d.eligibleForClick)
      ExecuteEvents::Execute<PointerClick>(d.pointerPress.Get(), d);
    else if (d.pointerDrag && d.dragging)
      ExecuteEvents::ExecuteHierarchy<Drop>(current, d);
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    if (d.pointerDrag && d.dragging) ExecuteEvents::Execute<EndDrag>(d.pointerDrag.Get(), d);
    d.dragging = false;
    d.pointerDrag.Reset();
    if (!hovers)
      HandleEnterExit(d, nullptr);
    else if (current != d.pointerEnter.Get())
      HandleEnterExit(d, current);
  }
}

void EventSystem::ProcessDrag(PointerEventData& d) {
  if (!d.pointerDrag || !d.IsPointerMoving()) return;
  if (!d.dragging) {
    const Vector2 moved = d.position - d.pressPosition;
    // Compares squares to spare a root: with a threshold of 10, a move of (6, 8) from the press
    // point gives 100 and starts the drag.
    if (!d.useDragThreshold || glm::dot(moved, moved) >= dragThreshold * dragThreshold) {
      ExecuteEvents::Execute<BeginDrag>(d.pointerDrag.Get(), d);
      d.dragging = true;
    }
  }
  if (!d.dragging) return;
  // When the drag belongs to another object than the press, as with a list dragged by one of its
  // buttons, the pressed object gets its up event and loses the click. An object that owns both
  // keeps its click.
  if (d.pointerPress && d.pointerPress != d.pointerDrag) {
    ExecuteEvents::Execute<PointerUp>(d.pointerPress.Get(), d);
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
  }
  ExecuteEvents::Execute<Drag>(d.pointerDrag.Get(), d);
}

void EventSystem::ProcessPointer(int id, Vector2 position, bool pressed, bool released, bool hovers) {
  PointerEventData& d = Data(id);
  // Taken before the position is overwritten. A press zeroes it, so a finger landing far from
  // where the last one lifted brings no jump.
  d.delta = position - d.position;
  d.position = position;
  d.button = PointerButton::Left;
  RaycastAll(d, results_);
  d.pointerCurrentRaycast = results_.empty() ? RaycastResult{} : results_.front();
  SceneObject* current = d.pointerCurrentRaycast.gameObject;
  ProcessPress(d, current, pressed, released, hovers);
  // ProcessPress has already sent the exits; going on would enter the object again under a lifted
  // finger.
  if (released && !hovers) return;
  // Fingers exist only while down; the mouse also hovers.
  HandleEnterExit(d, current);
  ProcessDrag(d);
  if (id < 0 && Input::mouseScrollDelta() != Vector2(0, 0) && current) {
    // A scroll event carries the wheel's steps as its delta.
    const Vector2 keep = d.delta;
    d.delta = Input::mouseScrollDelta();
    ExecuteEvents::ExecuteHierarchy<Scroll>(current, d);
    d.delta = keep;
  }
}

void EventSystem::Process() {
  // Laid out before the first pointer meets the UI, and only then: a frame
  // with no pointer to process (a locked cursor, no fingers) leaves the layout
  // to the draw.
  bool laidOut = false;
  auto pointer = [&](int id, Vector2 position, bool pressed, bool released, bool hovers) {
    if (!laidOut) Canvas::ForceUpdateCanvases();
    laidOut = true;
    ProcessPointer(id, position, pressed, released, hovers);
  };
  bool anyReal = false;
  for (const Touch& t : Input::touches()) {
    // Mouse-made touches are skipped because the mouse is processed below; a real finger keeps the
    // mouse out for the whole frame.
    if (t.fromMouse) continue;
    anyReal = true;
    const bool pressed = t.phase == TouchPhase::Began;
    const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    pointer(t.fingerId, t.position, pressed, released, false);
  }
  if (anyReal) return;
  // A locked cursor belongs to the camera: it hovers and presses nothing, and
  // lets go of what it held when the lock came.
  if (Input::cursorLockState() == CursorLockMode::Locked) {
    // Looked up without creating it. The release empties all three references, so later locked
    // frames normally skip the layout and raycast.
    PointerEventData* d = GetPointerData(-1);
    if (d && (d->pointerPress || d->pointerDrag || d->pointerEnter)) {
      // Cleared first so that the forced release below cannot count as a click.
      d->eligibleForClick = false;
      pointer(-1, d->position, false, true, false);
    }
    return;
  }
  pointer(-1, Input::mousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), true);
}

}  // namespace engine::ui
