#pragma once
// The screen-mark kinds the quests and races name: each kind's icon, colour,
// scale, offset over its target and the distance under which it hides.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/reflect/Assets.h"
#include "engine/ui/Sprite.h"

namespace Game::GlobalComponent {

struct MarkDetails {
  std::string markType;
  engine::ui::SpritePtr icon;
  engine::Color color = engine::Color::White();
  engine::Vector3 scale{1, 1, 1};
  engine::Vector2 offset{0, 0};
  float hideDistance = 0;

  static void Reflect(engine::reflect::FieldList<MarkDetails>& t);
};

}  // namespace Game::GlobalComponent

class MarkListBase : public engine::reflect::DataAsset {
 public:
  std::vector<Game::GlobalComponent::MarkDetails> m_Details;

  const Game::GlobalComponent::MarkDetails& Item(int index) const { return m_Details.at(index); }
  int Count() const { return static_cast<int>(m_Details.size()); }
  // -1 when no kind has that name.
  int GetIndexByType(std::string_view type) const;
  // Throws std::invalid_argument naming the kind and the list when there is none.
  const Game::GlobalComponent::MarkDetails& GetMarkByType(std::string_view type) const;
};
