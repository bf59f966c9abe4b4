#pragma once
// Named, typed camera parameters grouped in configuration modes ("Default",
// "Aim", "Crouch" ...), each a complete set of the same keys. Switching the
// configuration mode blends the values the camera reads (currParams) from what
// is on screen to the new set over that mode's transition time.
//
// A subclass builds its built-in table in BuildDefaults(); loading then overlays
// the resource "Config/<ClassName>" under data/ and makes every mode complete.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camera/Config/Param.h"
#include "camera/Config/ParamSet.h"
#include "engine/gui/Gui.h"
#include "engine/object/Behaviour.h"

namespace Game::Character::Config {

class Config : public engine::Behaviour {
 public:
  static constexpr float DefaultTransitionTime = 0.25f;
  static constexpr const char* ResourceDirRel = "Config/";

  using OnTransitMode = std::function<void(const std::string& newMode, float t)>;
  using OnTransitionStart = std::function<void(const std::string& oldMode, const std::string& newMode)>;

  ModeTable Params;
  TransitionTable Transitions;
  // Listeners of the blend's progress and of a switch's start.
  std::vector<OnTransitMode> TransitCallback;
  std::vector<OnTransitionStart> TransitionStartCallback;
  // The live tuning window's entry in "All" + the modes (0: all of them).
  int ModeIndex = 0;
  // The live tuning window, drawn while the mode's EnableLiveGUI is on. Its
  // place is WindowPos.x from the right screen edge and WindowPos.y from the top.
  engine::Vector2 scrolling{0, 0};
  engine::Vector2 WindowPos{10, 10};
  engine::Vector2 WindowSize{400, 800};
  bool showTransitions = false;
  // The skin of every live window: the camera manager's, while it has one.
  static inline const engine::gui::Skin* GuiSkin = nullptr;

  // The class name that names the resource ("ThirdPersonConfig").
  virtual const char* ClassName() const = 0;

  void Awake() override;
  void Update() override;
  void OnGUI() override;
  // The window on a screen of that size: never larger than the screen.
  engine::gui::GuiRect LiveWindowRect(float screenWidth, float screenHeight) const;

  // The built-in table, the file at DefaultConfigPath or else the resource, then
  // "Default" becomes current. Runs once; later calls reload from scratch.
  virtual void LoadDefault();
  bool loaded() const { return loaded_; }

  std::string ResourceDir() const;
  std::string DefaultConfigPath() const;
  // Overlays a file's JSON (else the resource's) on the tables. Returns false when
  // there was no usable text.
  bool Deserialize(const std::string& file);
  // Overlays a JSON text; false when it does not parse or is not an object.
  bool DeserializeText(const std::string& text, const std::string& origin);
  std::string SerializeText() const;
  bool Serialize(const std::string& file) const;

  bool SetCameraMode(std::string_view mode);
  const std::string& GetCurrentMode() const { return currentMode_; }
  float GetTransitionTime(std::string_view mode) const;
  void BlendStep();

  static void CopyParams(const ParamSet& src, ParamSet& dst);
  // Throws std::invalid_argument when the name exists.
  void AddMode(std::string_view name);
  void DeleteMode(std::string_view name);
  void EnableLiveGUI(bool status) { enableLiveGUI_ = status; }
  bool liveGUI() const { return enableLiveGUI_; }

  // Getters with a mode read the stored table; with a key only, the blended
  // values or the current stored table. Key-only float and vector getters throw
  // std::out_of_range for a missing key.
  float GetFloat(std::string_view mode, std::string_view key) const;
  float GetFloat(std::string_view key) const;
  float GetFloatMin(std::string_view mode, std::string_view key) const;
  float GetFloatMin(std::string_view key) const;
  float GetFloatMax(std::string_view mode, std::string_view key) const;
  float GetFloatMax(std::string_view key) const;
  engine::Vector3 GetVector3(std::string_view mode, std::string_view key) const;
  engine::Vector3 GetVector3(std::string_view key) const;
  engine::Vector3 GetVector3Direct(std::string_view key) const;
  engine::Vector2 GetVector2(std::string_view mode, std::string_view key) const;
  engine::Vector2 GetVector2(std::string_view key) const;
  bool GetBool(std::string_view mode, std::string_view key) const;
  bool GetBool(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view mode, std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;
  std::optional<std::string> GetSelection(std::string_view mode, std::string_view key) const;
  std::optional<std::string> GetSelection(std::string_view key) const;
  // The current mode's stored text, without a copy; null when missing.
  const std::string* FindString(std::string_view key) const;
  // The current mode's selected option, without a copy; null when missing.
  const std::string* FindSelection(std::string_view key) const;

  bool IsBool(std::string_view key) const;
  bool IsFloat(std::string_view key) const { return currParams_.Has(key); }
  bool IsVector3(std::string_view key) const { return currParams_.Has(key); }

  void SetBool(std::string_view mode, std::string_view key, bool value);
  void SetFloat(std::string_view mode, std::string_view key, float value);
  void SetVector3(std::string_view mode, std::string_view key, const engine::Vector3& value);
  void SetVector2(std::string_view mode, std::string_view key, const engine::Vector2& value);
  void SetString(std::string_view mode, std::string_view key, const std::string& value);
  // An index outside the options is clamped into them.
  void SetSelection(std::string_view mode, std::string_view key, int index);
  void SetSelection(std::string_view mode, std::string_view key, const std::string& value);

  const ParamSet* FindMode(std::string_view mode) const;
  ParamSet* FindMode(std::string_view mode);
  const ParamSet& currParams() const { return currParams_; }
  bool HasTransition(std::string_view mode) const;
  float TransitionOf(std::string_view mode) const;
  void SetTransition(std::string_view mode, float seconds);

 protected:
  // The built-in table of the subclass: Params and their order.
  virtual void BuildDefaults() = 0;
  ParamSet& Mode(std::string_view name);

 private:
  template <class P>
  const P* Stored(std::string_view mode, std::string_view key) const;
  template <class P>
  const P* Blended(std::string_view key) const;
  template <class P>
  P* StoredMut(std::string_view mode, std::string_view key);

  std::string currentMode_;
  float transitionTime_ = 0;
  ParamSet currParams_;
  ParamSet oldParams_;
  bool enableLiveGUI_ = false;
  // The window's list of "All" and the mode names, kept for its capacity.
  std::vector<std::string> liveModeNames_;
  bool loaded_ = false;
};

}  // namespace Game::Character::Config
