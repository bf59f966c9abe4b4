#pragma once
// The event system: each frame it lays out the canvases, raycasts every
// pointer into the UI and sends pointer events in this sequence:
//   press:   enter (touch: the objects newly under the finger), down to the
//            first handler up from the hit object (or the click handler
//            becomes the press), initialize-potential-drag to the drag handler
//   move:    exit / enter as the pointer crosses objects (mouse hover; fingers
//            while held); past the drag threshold begin-drag, then drag every
//            frame it moves; when a drag starts on another object than the
//            press, the press gets its up and loses its click
//   release: up to the press; click when released over the same click
//            handler, else drop to what is under a dragged pointer; end-drag;
//            fingers then exit everything they were over
// Real touches are pointers by finger id; the mouse is pointer -1 while no
// real finger is down and the cursor is not locked.
#include <map>
#include <memory>
#include <vector>

#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class EventSystem {
 public:
  static EventSystem& current();
  // Forgets every pointer (a new runtime).
  static void Reset();

  float dragThreshold = 10;  // pixels
  float multiClickSeconds = 0.3f;

  // Every UI element under a screen point, topmost first (higher canvas sort
  // order, then later in drawing order).
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
  void RaycastAll(Vector2 screen, std::vector<RaycastResult>& results);
  // True when the pointer (a finger id, or -1 for the mouse) is over a UI element.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The data of a pointer that is down or hovering, or null.
  PointerEventData* GetPointerData(int pointerId);

  // One frame of pointer processing from the input layer (the UI service calls it).
  void Process();
  // The same for one pointer given by hand (tests, tools): its position and
  // whether it went down or up this frame.
  void ProcessPointer(int pointerId, Vector2 position, bool pressed, bool released, bool hovers);

 private:
  PointerEventData& Data(int id);
  void HandleEnterExit(PointerEventData& d, SceneObject* newEnter);
  void ProcessPress(PointerEventData& d, SceneObject* current, bool pressed, bool released, bool hovers);
  void ProcessDrag(PointerEventData& d);
  std::map<int, std::unique_ptr<PointerEventData>> pointers_;
  std::vector<RaycastResult> results_;
  bool mouseWasDown_ = false;
};

}  // namespace engine::ui
