/*
 * Hands a button press on to the map and paints the map's arrow sprite in code. The sprite is kept
 * in the shared sprite registry under its name, so a repeated registration finds it there and
 * stops.
 */
#include "ui/MiniMapButton.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/reflect/Registry.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "ui/MiniMap.h"

void MiniMapButton::Click() {
  if (MiniMap* map = MiniMap::Instance()) map->ChangeMapSize(FullScreen);
}

void MiniMapButton::RegisterArrowSprite() {
  if (engine::ui::Sprites::Find("MapArrow")) return;
  constexpr int n = 32;
  std::vector<std::uint8_t> px(n * n * 4, 0);
  // An arrowhead pointing up (rows run bottom to top), notched at the back.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float fx = std::fabs((x + 0.5f) / n - 0.5f) * 2;  // 0 at the middle, 1 at the sides
      const float fy = (y + 0.5f) / n;                        // 0 at the back, 1 at the tip
      // The width allowed by the first test shrinks as the row rises: row 16 has fy of about
      // 0.516, so fx may reach 0.484 and the 16 middle pixels are filled. Skipped pixels keep the
      // buffer's zeros and stay transparent.
      const bool inside = fx <= 1 - fy && fy >= 0.35f * fx;
      if (!inside) continue;
      std::uint8_t* p = &px[(y * n + x) * 4];
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  auto sprite = std::make_shared<engine::ui::Sprite>();
  sprite->name = "MapArrow";
  sprite->texture = engine::render::Texture::Create(n, n, px.data(), engine::render::FilterMode::Bilinear, "MapArrow");
  sprite->width = sprite->height = n;
  engine::ui::Sprites::Register(sprite);
}

ENGINE_REFLECT(MiniMapButton, engine::Behaviour) {
  t.Field("FullScreen", &MiniMapButton::FullScreen);
  t.Method("Click", &MiniMapButton::Click);
}
