#pragma once
// A gauge shown as a whole number.
#include "engine/object/Object.h"
#include "player/CharacterStat.h"

namespace engine::ui {
class Text;
}

class StatText : public CharacterStatDisplay {
 public:
  void UpdateDisplayValue() override;
  void OnChanged(float) override {}

 private:
  engine::Ref<engine::ui::Text> text_;
  bool looked_ = false;
};
