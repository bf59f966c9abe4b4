/*
 * Builds a root canvas in the given world and fills four corner panels with cells, each an image
 * button holding a text label. Panels, cells and labels all come from one helper that also counts
 * them, and that running total decides when a panel is full. The total is not reset, so build once
 * per instance: a second call would add panels without cells.
 */
#pragma once
// The benchmarks' full-screen HUD: a scaled canvas with four panels of 50
// widgets each (a grid of icon buttons with labels), as the game's HUD has.
#include "engine/object/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace bench {

struct BenchHud {
  engine::ui::Canvas* canvas = nullptr;
  int widgets = 0;

  void Build(engine::World& world) {
    using namespace engine;
    using namespace engine::ui;
    world_ = &world;
    SceneObject* root = world.CreateObject("Canvas");
    root->AddComponent<RectTransform>();
    canvas = root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
    const Vector2 corners[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int p = 0; p < 4; ++p) {
      // The offset leads inward from the corner: at {0, 1} it is (450, -250), at {1, 0} it is
      // (-450, 250).
      RectTransform* panel = Add("Panel" + std::to_string(p), root->transform(), corners[p], corners[p],
                                 {corners[p].x ? -450.f : 450.f, corners[p].y ? -250.f : 250.f}, {860, 460});
      panel->gameObject()->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
      auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
      grid->cellSize = {130, 70};
      grid->spacing = {8, 8};
      grid->padding = {10, 10, 10, 10};
      // The limit applies to the running total, which grows by two per pass. Panel 0 starts at 1
      // and stops at 49 after 24 cells; panel 1 starts at 50 and stops at 100 after 25; the fourth
      // ends at 200.
      while (widgets < (p + 1) * 50 - 1) {
        RectTransform* cell = Add("Cell", panel->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
        cell->gameObject()->AddComponent<Image>()->sprite = Sprites::Find("UISprite");
        cell->gameObject()->AddComponent<Button>();
        RectTransform* label = Add("Label", cell->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        auto* t = label->gameObject()->AddComponent<Text>();
        // The total moves by two per cell, so one label in three reads Ammo and the rest exercise
        // non-ASCII text.
        t->text = widgets % 3 ? "生命 100" : "Ammo 30";
        t->fontSize = 24;
        t->alignment = TextAnchor::MiddleCenter;
        t->raycastTarget = false;
      }
    }
  }

 private:
  engine::ui::RectTransform* Add(const std::string& name, engine::Transform* parent, engine::Vector2 aMin,
                                 engine::Vector2 aMax, engine::Vector2 pos, engine::Vector2 size) {
    engine::SceneObject* o = world_->CreateObject(name, parent);
    auto* r = o->AddComponent<engine::ui::RectTransform>();
    r->anchorMin = aMin;
    r->anchorMax = aMax;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    ++widgets;
    return r;
  }
  engine::World* world_ = nullptr;
};

}  // namespace bench
