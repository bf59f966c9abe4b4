#pragma once
// Pointer events: the data of one pointer (a finger, or the mouse: id -1), the
// handler interfaces UI components implement, and ExecuteEvents, which sends an
// event to an object (or to the first object up its hierarchy that handles it).
// Positions are pixels with the origin at the bottom-left.
#include <vector>

#include "engine/object/SceneObject.h"

namespace engine::ui {

class Canvas;
class Graphic;

struct RaycastResult {
  SceneObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  int sortingOrder = 0;
  int depth = 0;
  Vector2 screenPosition{0, 0};
  bool isValid() const { return gameObject != nullptr; }
};

enum class PointerButton { Left, Right, Middle };

class PointerEventData {
 public:
  int pointerId = 0;
  PointerButton button = PointerButton::Left;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  Vector2 pressPosition{0, 0};
  float clickTime = 0;
  int clickCount = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  bool used = false;

  // The object under the pointer that got the enter event, the one that took
  // the press (or would take the click), the raw object hit at the press, the
  // last press, and the object receiving drags. A widget handed a press by
  // another may set pointerPress / pointerDrag to itself to receive what follows.
  Ref<SceneObject> pointerEnter, pointerPress, rawPointerPress, lastPress, pointerDrag;
  RaycastResult pointerCurrentRaycast, pointerPressRaycast;
  std::vector<Ref<SceneObject>> hovered;

  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData&) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData&) = 0;
};
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData&) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData&) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData&) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData&) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData&) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData&) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData&) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData&) = 0;
};

// Events as types: ExecuteEvents::Execute<PointerDown>(target, data).
#define ENGINE_UI_EVENT(Name, Iface, Method)                          \
  struct Name {                                                       \
    using Handler = Iface;                                            \
    static void Call(Iface* h, PointerEventData& d) { h->Method(d); } \
  }
ENGINE_UI_EVENT(PointerEnter, IPointerEnterHandler, OnPointerEnter);
ENGINE_UI_EVENT(PointerExit, IPointerExitHandler, OnPointerExit);
ENGINE_UI_EVENT(PointerDown, IPointerDownHandler, OnPointerDown);
ENGINE_UI_EVENT(PointerUp, IPointerUpHandler, OnPointerUp);
ENGINE_UI_EVENT(PointerClick, IPointerClickHandler, OnPointerClick);
ENGINE_UI_EVENT(InitializePotentialDrag, IInitializePotentialDragHandler, OnInitializePotentialDrag);
ENGINE_UI_EVENT(BeginDrag, IBeginDragHandler, OnBeginDrag);
ENGINE_UI_EVENT(Drag, IDragHandler, OnDrag);
ENGINE_UI_EVENT(EndDrag, IEndDragHandler, OnEndDrag);
ENGINE_UI_EVENT(Drop, IDropHandler, OnDrop);
ENGINE_UI_EVENT(Scroll, IScrollHandler, OnScroll);
#undef ENGINE_UI_EVENT

class ExecuteEvents {
 public:
  // Calls the event on every active, enabled component of the target that
  // handles it; false when none does (or there is no target).
  template <class E>
  static bool Execute(SceneObject* target, PointerEventData& data) {
    if (!target || !target->activeInHierarchy()) return false;
    // Collected before any is called, as a handler may add or remove components.
    // A held widget gets an event every frame: the usual few handlers need no heap.
    constexpr size_t Inline = 8;
    typename E::Handler* first[Inline];
    size_t count = 0;
    std::vector<typename E::Handler*> more;
    for (auto& c : target->components())
      if (c->isActiveAndEnabled())
        if (auto* h = dynamic_cast<typename E::Handler*>(c.get())) {
          if (count < Inline)
            first[count++] = h;
          else
            more.push_back(h);
        }
    for (size_t i = 0; i < count; ++i) E::Call(first[i], data);
    for (auto* h : more) E::Call(h, data);
    return count > 0;
  }
  // The first object from root upward that handles the event, or null.
  template <class E>
  static SceneObject* GetEventHandler(SceneObject* root) {
    for (SceneObject* o = root; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
      if (CanHandle<E>(o)) return o;
    return nullptr;
  }
  // Sends the event to GetEventHandler(root); returns the object that took it.
  template <class E>
  static SceneObject* ExecuteHierarchy(SceneObject* root, PointerEventData& data) {
    SceneObject* h = GetEventHandler<E>(root);
    if (h) Execute<E>(h, data);
    return h;
  }
  template <class E>
  static bool CanHandle(SceneObject* o) {
    if (!o || !o->activeInHierarchy()) return false;
    for (auto& c : o->components())
      if (c->isActiveAndEnabled() && dynamic_cast<typename E::Handler*>(c.get())) return true;
    return false;
  }
};

}  // namespace engine::ui
