/*
 * Keeps the cursor's lock and visibility in line with the LockCursor flag of the instance that
 * woke last. Lock and Unlock act through that one reference, and Update applies the flag before it
 * reads the keys.
 */
#include "devtools/CursorLocking.h"

#include "engine/input/Input.h"
#include "engine/object/Object.h"
#include "engine/reflect/Registry.h"

#include <string>

namespace {
engine::Ref<CursorLocking> last;

std::string KeyText(engine::KeyCode k) { return std::string(engine::KeyName(k)); }
}  // namespace

ENGINE_REFLECT(CursorLocking, engine::Behaviour) {
  t.Field("LockCursor", &CursorLocking::LockCursor);
  t.Property<std::string>(
      "LockKey", [](const CursorLocking& c) { return KeyText(c.LockKey); },
      [](CursorLocking& c, const std::string& v) { c.LockKey = engine::KeyFromName(v); });
  t.Property<std::string>(
      "UnlockKey", [](const CursorLocking& c) { return KeyText(c.UnlockKey); },
      [](CursorLocking& c, const std::string& v) { c.UnlockKey = engine::KeyFromName(v); });
}

void CursorLocking::Awake() { last.Reset(this); }

void CursorLocking::OnDestroy() {
  // An older instance must not clear the registration of a newer one.
  if (last.Get() == this) last.Reset();
}

void CursorLocking::Lock() {
  CursorLocking* c = last.Get();
  if (!c) return;
  engine::Input::SetCursorLockState(engine::CursorLockMode::Locked);
  engine::Input::SetCursorVisible(false);
  c->LockCursor = true;
}

void CursorLocking::Unlock() {
  CursorLocking* c = last.Get();
  if (!c) return;
  engine::Input::SetCursorLockState(engine::CursorLockMode::None);
  engine::Input::SetCursorVisible(true);
  c->LockCursor = false;
}

void CursorLocking::Update() {
  if (LockCursor) Lock();
  else Unlock();
  // Read back from the platform before the keys are handled, so a key press shows in IsLocked one
  // frame later.
  IsLocked = engine::Input::cursorLockState() == engine::CursorLockMode::Locked;
  if (engine::Input::GetKeyDown(LockKey)) Lock();
  if (engine::Input::GetKeyDown(UnlockKey)) Unlock();
  // Lock hides the cursor without checking that the lock took hold; if it did not, the cursor has
  // to be shown again.
  if (engine::Input::cursorLockState() != engine::CursorLockMode::Locked) engine::Input::SetCursorVisible(true);
}
