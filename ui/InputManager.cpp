/*
 * Holds the array of input slots and lets the preset chosen by InputPreset fill it. Awake collects
 * the GameInput components of its own object and enables the slots. GameUpdate then clears the
 * Valid flags if the current preset asks for it, follows a change of kind and calls the preset's
 * UpdateInput. Instance finds or builds a hub under the camera rig's root, where Start also brings
 * up the touch framework.
 */
#include "ui/InputManager.h"

#include "ui/InputWrapper.h"
#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/json/Serializer.h"
#include "engine/reflect/Registry.h"

namespace Game::Character::Input {
namespace {

engine::Ref<InputManager> registered;

constexpr const char* RigRootName = "GameCamera";
constexpr const char* HubObjectName = "CameraInput";
// The camera kit's touch framework, reached by its registered name so that the
// hub does not link the developer tools that build on it.
constexpr const char* MobileControlsType = "MobileControls";

engine::SceneObject* RigRoot() {
  engine::World& w = engine::World::Get();
  if (engine::SceneObject* root = w.FindAny(RigRootName)) return root;
  return w.CreateObject(RigRootName);
}

engine::Component* FindMobileControls(engine::SceneObject* root) {
  std::vector<engine::Component*> all;
  root->GetComponentsInChildren(all, true);
  for (engine::Component* c : all)
    if (const auto* info = engine::reflect::Registry::Of(c); info && info->name == MobileControlsType) return c;
  return nullptr;
}

// Activates and enables the touch framework, creating it under the rig root on first use.
void StartMobileControls() {
  // A program without the framework has no type registered under this name, and the hub runs on
  // without it.
  if (!engine::reflect::Registry::Find(MobileControlsType)) {
    engine::log::Debug("InputManager", "no {} in this program", MobileControlsType);
    return;
  }
  engine::SceneObject* root = RigRoot();
  engine::Component* controls = FindMobileControls(root);
  if (!controls) {
    engine::SceneObject* holder = engine::World::Get().CreateObject(MobileControlsType, root->transform());
    controls = engine::reflect::Registry::Add(holder, MobileControlsType, {});
  }
  // The object and the component have separate switches, so an existing framework needs both
  // turned on.
  controls->gameObject()->SetActive(true);
  controls->SetEnabled(true);
}

}  // namespace

InputManager& InputManager::Instance() {
  if (InputManager* hub = registered.Get()) return *hub;
  engine::SceneObject* root = RigRoot();
  InputManager* hub = root->GetComponentInChildren<InputManager>(true);
  if (!hub) hub = engine::World::Get().CreateObject(HubObjectName, root->transform())->AddComponent<InputManager>();
  // Registered here as well as in Awake, so the next call takes the short way even if the hub
  // found has not been through Awake.
  registered.Reset(hub);
  return *hub;
}

bool InputManager::HasInstance() { return registered.Get() != nullptr; }

void InputManager::Awake() {
  registered.Reset(this);
  for (int i = 0; i < InputSlotCount; ++i) {
    // A slot's index equals the number of its InputType; GameInput::SetInput relies on this when
    // it picks a slot.
    inputs_[static_cast<size_t>(i)].Type = static_cast<InputType>(i);
    inputs_[static_cast<size_t>(i)].Valid = false;
    inputs_[static_cast<size_t>(i)].Value = {};
  }
  // Collected before SetInputPreset, which searches only this list.
  std::vector<GameInput*> presets;
  GetComponents(presets);
  gameInputs_.assign(presets.begin(), presets.end());
  SetInputPreset(InputPreset);
  // SetInput ignores disabled slots, so all of them start enabled.
  EnableInputGroup(InputGroup::All, true);
}

void InputManager::Start() {
  // The game always runs as a built player, never inside an editor.
  MobileInput = true;
  StartMobileControls();
}

void InputManager::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

// The first preset of the kind wins. Without a match, both currInput_ and InputPreset stay as they
// were.
void InputManager::SetInputPreset(enum InputPreset preset) {
  for (auto& p : gameInputs_)
    if (GameInput* g = p.Get(); g && g->PresetType() == preset) {
      currInput_.Reset(g);
      InputPreset = preset;
      return;
    }
}

void InputManager::ResetInputArray() {
  // Value keeps its last content, so it counts only while Valid is true.
  for (auto& slot : inputs_) slot.Valid = false;
}

void InputManager::EnableInputGroup(InputGroup group, bool status) {
  // Both ends are included: CameraMove covers the six slots 0 to 5, Character the twelve from 6 to
  // 17. The numbers follow the order of InputType, so a change there must be carried over here.
  int first = 0, last = -1;
  switch (group) {
    case InputGroup::CameraMove: first = 0, last = 5; break;
    case InputGroup::Character: first = 6, last = 17; break;
    case InputGroup::All: first = 0, last = InputSlotCount - 1; break;
    default: return;
  }
  for (int i = first; i <= last; ++i) inputs_[static_cast<size_t>(i)].Enabled = status;
}

void InputManager::GameUpdate() {
  // Copied on each call, so a later change of MobileInput reaches the wrapper too.
  InputWrapper::Mobile = MobileInput;
  IsValid = true;
  GameInput* preset = currInput_.Get();
  if (!preset) {
    // The scene gave the hub no preset for its kind: the slots keep reading their defaults.
    if (!warnedNoPreset_)
      engine::log::Error("InputManager on '{}': no input preset of the kind {} on its object; no input is read",
                         gameObject()->name, static_cast<int>(InputPreset));
    // The error is logged once, but the slots are cleared on each call so that no old value stays
    // valid.
    warnedNoPreset_ = true;
    ResetInputArray();
    return;
  }
  if (preset->ResetInputArray) ResetInputArray();
  // A change of the kind takes effect here, before this frame's preset runs.
  if (preset->PresetType() != InputPreset) {
    // InputPreset is an open, reflected field and can be changed without SetInputPreset, which
    // shows up as this mismatch. If no preset has the new kind, currInput_ is unchanged: the old
    // preset runs on, and the search is repeated on the next call.
    SetInputPreset(InputPreset);
    preset = currInput_.Get();
  }
  preset->UpdateInput(inputs_);
}

}  // namespace Game::Character::Input

using Game::Character::Input::InputManager;
ENGINE_ENUM(Game::Character::Input::InputPreset, {"ThirdPerson", Game::Character::Input::InputPreset::ThirdPerson},
            {"RTS", Game::Character::Input::InputPreset::RTS}, {"RPG", Game::Character::Input::InputPreset::RPG},
            {"Orbit", Game::Character::Input::InputPreset::Orbit}, {"FPS", Game::Character::Input::InputPreset::FPS},
            {"Custom", Game::Character::Input::InputPreset::Custom});
ENGINE_JSON_ENUM(Game::Character::Input::InputPreset, "Game.Character.Input.InputPreset",
                 engine::reflect::EnumNames<Game::Character::Input::InputPreset>::names);
ENGINE_REFLECT_AS(InputManager, engine::Behaviour, "InputManager") {
  t.Field("FilterInput", &InputManager::FilterInput);
  t.Field("InputPreset", &InputManager::InputPreset);
  t.Field("MobileInput", &InputManager::MobileInput);
  t.Method("GameUpdate", &InputManager::GameUpdate);
}
