// The live tuning window of a camera configuration: every configuration mode
// with one control per parameter, and the transition times. Edits go straight
// into the stored tables, so the blend carries a change of the current mode to
// the camera on the next frame. Nothing is saved.
#include <algorithm>

#include "camera/Config/Config.h"
#include "camera/Utils/GUIUtils.h"
#include "engine/app/Application.h"

namespace Game::Character::Config {

using Utils::GUIUtils;

namespace {
constexpr float SectionHeight = 23;
constexpr float MaxTransitionTime = 2;

// One row for a parameter; true when the user changed it.
bool ParamRow(const std::string& key, Param& p) {
  switch (p.Type()) {
    case ConfigValue::Bool:
      return GUIUtils::Toggle(key, static_cast<BoolParam&>(p).value);
    case ConfigValue::Range: {
      auto& r = static_cast<RangeParam&>(p);
      return GUIUtils::SliderEdit(key, r.min, r.max, r.value);
    }
    case ConfigValue::Vector3:
      return GUIUtils::Vector3(key, static_cast<Vector3Param&>(p).value);
    case ConfigValue::Vector2:
      return GUIUtils::Vector2(key, static_cast<Vector2Param&>(p).value);
    case ConfigValue::String:
      return GUIUtils::String(key, static_cast<StringParam&>(p).value);
    case ConfigValue::Selection: {
      auto& s = static_cast<SelectionParam&>(p);
      return GUIUtils::Selection(key, *s.value, s.index);
    }
  }
  return false;
}
}  // namespace

engine::gui::GuiRect Config::LiveWindowRect(float screenWidth, float screenHeight) const {
  const float width = std::min(WindowSize.x, screenWidth), height = std::min(WindowSize.y, screenHeight);
  return {screenWidth - width - WindowPos.x, WindowPos.y, width, height};
}

void Config::OnGUI() {
  if (!enableLiveGUI_) return;
  const auto screenWidth = static_cast<float>(engine::app::Application::ScreenWidth());
  const auto screenHeight = static_cast<float>(engine::app::Application::ScreenHeight());
  if (GuiSkin) engine::gui::PushSkin(*GuiSkin);
  if (engine::gui::BeginWindow("Live GUI", LiveWindowRect(screenWidth, screenHeight), nullptr,
                               engine::gui::Placement::EveryFrame) &&
      !Params.empty()) {
    engine::gui::BeginScrollView("LiveGuiScroll", engine::Vector2(0, 0), scrolling);
    liveModeNames_.resize(Params.size() + 1);
    liveModeNames_[0].assign("All");
    for (size_t i = 0; i < Params.size(); ++i) liveModeNames_[i + 1].assign(Params[i].first);
    GUIUtils::Selection("Show modes", liveModeNames_, ModeIndex);
    const std::string& shown = liveModeNames_[std::clamp<size_t>(ModeIndex, 0, liveModeNames_.size() - 1)];
    for (auto& [name, set] : Params) {
      if (shown != "All" && shown != name) continue;
      GUIUtils::Separator(name, SectionHeight);
      engine::gui::PushId(name);
      for (auto& [key, p] : set)
        // The table changed under the loop's feet as far as the rows go: the
        // rest of this mode is drawn again next frame.
        if (ParamRow(key, *p)) break;
      engine::gui::PopId();
    }
    if (Params.size() >= 2) {
      if (!showTransitions) GUIUtils::Separator("", 1);
      GUIUtils::Toggle("Show transitions", showTransitions);
      if (showTransitions) {
        GUIUtils::Separator("Transitions", SectionHeight);
        engine::gui::PushId("Transitions");
        for (auto& [name, set] : Params) {
          float seconds = TransitionOf(name);
          if (GUIUtils::SliderEdit(name, 0.0f, MaxTransitionTime, seconds)) {
            SetTransition(name, seconds);
            break;
          }
        }
        engine::gui::PopId();
      }
    }
    engine::gui::EndScrollView();
  }
  engine::gui::EndWindow();
  if (GuiSkin) engine::gui::PopSkin();
}

}  // namespace Game::Character::Config
