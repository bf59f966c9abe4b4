/*
 * Hides its object on each enable, then starts a routine that shows it for one Delay after waiting
 * another.
 */
#include "ui/MyDead.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(MyDead, engine::Behaviour) { t.Field("Obj", &MyDead::Obj); }

void MyDead::OnEnable() {
  if (engine::SceneObject* o = Obj.Get()) o->SetActive(false);
  engine::StartRoutine(this, Blink());
}

engine::Routine MyDead::Blink() {
  co_await engine::WaitForSeconds(Delay);
  // Looked up anew after the wait, as the object may be gone.
  if (engine::SceneObject* o = Obj.Get()) o->SetActive(true);
  co_await engine::WaitForSeconds(Delay);
  if (engine::SceneObject* o = Obj.Get()) o->SetActive(false);
}
