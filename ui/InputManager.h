#pragma once
// The input hub: one slot per InputType, cleared and refilled by the active
// preset once a frame (the camera manager calls GameUpdate before it steps the
// camera mode). Readers ask for a slot's value with a default that they get
// back whenever the slot was not written this frame.
#include "engine/object/Behaviour.h"
#include "ui/GameInput.h"
#include "ui/InputSlot.h"
#include "ui/InputTypes.h"

#include <vector>

namespace Game::Character::Input {

class InputManager : public engine::Behaviour {
 public:
  static constexpr float DoubleClickTimeout = 0.25f;

  bool FilterInput = true;
  ::Game::Character::Input::InputPreset InputPreset = ::Game::Character::Input::InputPreset::ThirdPerson;
  bool MobileInput = false;
  bool IsValid = false;

  // The registered hub; else one below the rig root "GameCamera", else a new
  // object "CameraInput" there with a fresh hub.
  static InputManager& Instance();
  static bool HasInstance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  Input& GetInput(InputType type) { return inputs_[static_cast<size_t>(type)]; }
  // The slot's value when it was written this frame with a T, else the default.
  template <class T> T GetInput(InputType type, T def) const {
    const Input& slot = inputs_[static_cast<size_t>(type)];
    if (!slot.Valid) return def;
    if (const T* v = std::get_if<T>(&slot.Value)) return *v;
    return def;
  }
  InputSlots& GetInputArray() { return inputs_; }

  // The first preset of this object that serves the kind; nothing changes when none does.
  void SetInputPreset(enum InputPreset preset);
  GameInput* GetInputPresetCurrent() const { return currInput_.Get(); }
  void ResetInputArray();
  void EnableInputGroup(InputGroup group, bool status);
  void GameUpdate();

  const std::vector<engine::Ref<GameInput>>& GameInputs() const { return gameInputs_; }

 private:
  InputSlots inputs_;
  std::vector<engine::Ref<GameInput>> gameInputs_;
  engine::Ref<GameInput> currInput_;
  bool warnedNoPreset_ = false;
};

}  // namespace Game::Character::Input
