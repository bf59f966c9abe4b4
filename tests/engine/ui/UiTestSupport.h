/*
 * Gives UI tests a running world with a canvas and short ways to fill and touch it. Elements made
 * here hang under the canvas, get their rects from Layout() or a stepped frame, and then receive
 * injected touches.
 */
#pragma once
// A headless runtime with one 1280x720 screen-space canvas, and helpers to
// build rect trees and tap them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

class UiFixture : public ::testing::Test {
 protected:
  Runtime rt;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;

  void SetUp() override {
    canvasObject = rt.world().CreateObject("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvas = canvasObject->AddComponent<Canvas>();
  }

  // A null parent means the canvas itself. The fields are only stored here, so screenRect() is not
  // meaningful until the next layout.
  RectTransform* Make(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                      Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    SceneObject* o = rt.world().CreateObject(name, parent ? parent : canvasObject->transform());
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    r->pivot = pivot;
    return r;
  }
  // A box with an image that catches pointers, centred at a screen point.
  RectTransform* Box(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    RectTransform* r = Make(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    r->gameObject()->AddComponent<Image>();
    return r;
  }
  // Lays out at once without running a frame, so no input is handled and no time passes.
  static void Layout() { Canvas::ForceUpdateCanvases(); }

  // Injected input is handled by the frame stepped right after it, so callers can check the effect
  // as soon as this returns.
  void TouchBegin(Vector2 p, int id = 0) {
    Input::InjectTouch(id, TouchPhase::Began, p);
    rt.Step();
  }
  void TouchMove(Vector2 p, int id = 0) {
    Input::InjectTouch(id, TouchPhase::Moved, p);
    rt.Step();
  }
  void TouchEnd(Vector2 p, int id = 0) {
    Input::InjectTouch(id, TouchPhase::Ended, p);
    rt.Step();
  }
};

inline Vector2 Centre() { return {640, 360}; }

}  // namespace uitest
