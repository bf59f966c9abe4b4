/*
 * Finds or creates the registered set of touch controls, updates it and answers input queries by
 * name. Each frame the processor reads the fingers first, then the controls run in priority order
 * on that reading, and the Get methods report the state the controls were left in. The control
 * list is gathered afresh for each use, so controls may come and go.
 */
#include "devtools/MobileControls.h"

#include "devtools/TouchButton.h"
#include "engine/object/Object.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

#include <algorithm>

namespace devtools {
namespace {
engine::Ref<MobileControls> registered;
constexpr const char* RigRootName = "GameCamera";
}  // namespace

MobileControls& MobileControls::Instance() {
  if (MobileControls* m = registered.Get()) return *m;
  engine::World& w = engine::World::Get();
  engine::SceneObject* root = w.FindAny(RigRootName);
  if (!root) root = w.CreateObject(RigRootName);
  MobileControls* m = root->GetComponentInChildren<MobileControls>(true);
  if (!m) m = w.CreateObject("MobileControls", root->transform())->AddComponent<MobileControls>();
  // Covers a component found here that has not registered itself yet.
  registered.Reset(m);
  return *m;
}

void MobileControls::Awake() {
  // The first to wake keeps the place; later instances do not displace it.
  if (!registered) registered.Reset(this);
  InitControls();
  isPanning_ = false;
}

void MobileControls::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

void MobileControls::InitControls() {
  for (BaseControl* c : GetControls()) c->Init(touchProcessor_);
}

std::vector<BaseControl*> MobileControls::GetControls() const {
  std::vector<BaseControl*> controls;
  GetComponents(controls);
  // Lower numbers come first: priorities 2, 1, 1 give the second, the third, then the first. The
  // sort has to be stable or ties could change places.
  std::stable_sort(controls.begin(), controls.end(),
                   [](const BaseControl* a, const BaseControl* b) { return a->Priority < b->Priority; });
  return controls;
}

void MobileControls::Update() {
  // Lets a surviving instance take over once the registered one is gone.
  if (!registered) registered.Reset(this);
  // Must come before the controls run, or they would act on the previous frame's touches.
  touchProcessor_.ScanInput();
  for (BaseControl* c : GetControls()) {
    // A control added after creation is initialised on its first frame.
    c->Init(touchProcessor_);
    c->GameUpdate();
  }
}

BaseControl* MobileControls::TryGetControl(std::string_view name) const {
  for (BaseControl* c : GetControls())
    if (c->InputKey0 == name || c->InputKey1 == name) return c;
  return nullptr;
}

namespace {
const TouchButton* AsButton(const BaseControl* c) {
  // The static cast relies on TouchButton being the class that reports ControlType::Button;
  // another class returning that type would break it.
  return c && c->Type() == ControlType::Button ? static_cast<const TouchButton*>(c) : nullptr;
}
}  // namespace

bool MobileControls::GetButton(std::string_view name) const {
  const TouchButton* b = AsButton(TryGetControl(name));
  return b && b->pressed;
}

bool MobileControls::GetButtonDown(std::string_view name) const {
  const TouchButton* b = AsButton(TryGetControl(name));
  return b && b->State == TouchButton::ButtonState::Begin;
}

bool MobileControls::GetButtonUp(std::string_view name) const {
  const TouchButton* b = AsButton(TryGetControl(name));
  return b && b->State == TouchButton::ButtonState::End;
}

float MobileControls::GetAxis(std::string_view name) const {
  const BaseControl* c = TryGetControl(name);
  if (!c || (c->Type() != ControlType::Stick && c->Type() != ControlType::CameraPanel)) return 0;
  // If both keys carry the same name, the first wins and x is returned.
  return c->InputKey0 == name ? c->GetInputAxis().x : c->GetInputAxis().y;
}

}  // namespace devtools

using devtools::MobileControls;
ENGINE_REFLECT_AS(MobileControls, engine::Behaviour, "MobileControls") {}
