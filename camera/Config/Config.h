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
#include <utility>
#include <vector>

#include "camera/Config/Param.h"
#include "engine/object/Behaviour.h"

namespace Game::Character::Config {

// Keys in insertion order; the first configuration mode's order drives the blend.
class ParamSet {
 public:
  Param* Find(const std::string& key) const;
  // Adds or replaces.
  void Put(const std::string& key, ParamPtr p);
  bool Has(const std::string& key) const { return Find(key) != nullptr; }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  ParamSet Clone() const;

 private:
  std::vector<std::pair<std::string, ParamPtr>> entries_;
};

class Config : public engine::Behaviour {
 public:
  static constexpr float DefaultTransitionTime = 0.25f;
  static constexpr const char* ResourceDirRel = "Config/";

  using OnTransitMode = std::function<void(const std::string& newMode, float t)>;
  using OnTransitionStart = std::function<void(const std::string& oldMode, const std::string& newMode)>;

  std::vector<std::pair<std::string, ParamSet>> Params;
  std::vector<std::pair<std::string, float>> Transitions;
  // Listeners of the blend's progress and of a switch's start.
  std::vector<OnTransitMode> TransitCallback;
  std::vector<OnTransitionStart> TransitionStartCallback;
  int ModeIndex = 0;

  // The class name that names the resource ("ThirdPersonConfig").
  virtual const char* ClassName() const = 0;

  void Awake() override;
  void Update() override;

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

  bool SetCameraMode(const std::string& mode);
  const std::string& GetCurrentMode() const { return currentMode_; }
  float GetTransitionTime(const std::string& mode) const;
  void BlendStep();

  static void CopyParams(const ParamSet& src, ParamSet& dst);
  // Throws std::invalid_argument when the name exists.
  void AddMode(const std::string& name);
  void DeleteMode(const std::string& name);
  void EnableLiveGUI(bool status) { enableLiveGUI_ = status; }
  bool liveGUI() const { return enableLiveGUI_; }

  // Getters with a mode read the stored table; with a key only, the blended
  // values or the current stored table. Key-only float and vector getters throw
  // std::out_of_range for a missing key.
  float GetFloat(const std::string& mode, const std::string& key) const;
  float GetFloat(const std::string& key) const;
  float GetFloatMin(const std::string& mode, const std::string& key) const;
  float GetFloatMin(const std::string& key) const;
  float GetFloatMax(const std::string& mode, const std::string& key) const;
  float GetFloatMax(const std::string& key) const;
  engine::Vector3 GetVector3(const std::string& mode, const std::string& key) const;
  engine::Vector3 GetVector3(const std::string& key) const;
  engine::Vector3 GetVector3Direct(const std::string& key) const;
  engine::Vector2 GetVector2(const std::string& mode, const std::string& key) const;
  engine::Vector2 GetVector2(const std::string& key) const;
  bool GetBool(const std::string& mode, const std::string& key) const;
  bool GetBool(const std::string& key) const;
  std::optional<std::string> GetString(const std::string& mode, const std::string& key) const;
  std::optional<std::string> GetString(const std::string& key) const;
  std::optional<std::string> GetSelection(const std::string& mode, const std::string& key) const;
  std::optional<std::string> GetSelection(const std::string& key) const;
  // The current mode's stored text, without a copy; null when missing.
  const std::string* FindString(const std::string& key) const;
  // The current mode's selected option, without a copy; null when missing.
  const std::string* FindSelection(const std::string& key) const;

  bool IsBool(const std::string& key) const;
  bool IsFloat(const std::string& key) const { return currParams_.Has(key); }
  bool IsVector3(const std::string& key) const { return currParams_.Has(key); }

  void SetBool(const std::string& mode, const std::string& key, bool value);
  void SetFloat(const std::string& mode, const std::string& key, float value);
  void SetVector3(const std::string& mode, const std::string& key, const engine::Vector3& value);
  void SetVector2(const std::string& mode, const std::string& key, const engine::Vector2& value);
  void SetString(const std::string& mode, const std::string& key, const std::string& value);
  // An index outside the options is clamped into them.
  void SetSelection(const std::string& mode, const std::string& key, int index);
  void SetSelection(const std::string& mode, const std::string& key, const std::string& value);

  const ParamSet* FindMode(const std::string& mode) const;
  ParamSet* FindMode(const std::string& mode);
  const ParamSet& currParams() const { return currParams_; }
  bool HasTransition(const std::string& mode) const;
  float TransitionOf(const std::string& mode) const;
  void SetTransition(const std::string& mode, float seconds);

 protected:
  // The built-in table of the subclass: Params and their order.
  virtual void BuildDefaults() = 0;
  ParamSet& Mode(const std::string& name);

 private:
  template <class P>
  const P* Stored(const std::string& mode, const std::string& key) const;
  template <class P>
  const P* Blended(const std::string& key) const;
  template <class P>
  P* StoredMut(const std::string& mode, const std::string& key);
  // Every mode gets the keys it lacks from "Default" and a transition time.
  void Complete();

  std::string currentMode_;
  float transitionTime_ = 0;
  ParamSet currParams_;
  ParamSet oldParams_;
  bool enableLiveGUI_ = false;
  bool loaded_ = false;
};

}  // namespace Game::Character::Config
