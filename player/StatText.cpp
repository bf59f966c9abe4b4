/*
 * Writes a gauge's current value into the Text beside it, which is looked up once on the first
 * update.
 */
#include "player/StatText.h"

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Text.h"

ENGINE_REFLECT(StatText, CharacterStatDisplay) {}

void StatText::UpdateDisplayValue() {
  if (!looked_) {
    looked_ = true;
    text_ = GetComponent<engine::ui::Text>();
    if (!text_) {
      engine::log::Error("Can't find Text");
      SetEnabled(false);
    }
  }
  // Rounds rather than cuts: 99.6 shows as 100.
  if (engine::ui::Text* t = text_.Get()) t->text = fmt::format("{:.0f}", current);
}
