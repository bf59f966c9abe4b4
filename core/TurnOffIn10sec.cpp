/*
 * Restarts a countdown on each enable and deactivates the whole object when it runs out, so the
 * next activation gets the full delay.
 */
#include "core/TurnOffIn10sec.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(TurnOffIn10sec, engine::Behaviour) { t.Field("timeDelay", &TurnOffIn10sec::timeDelay); }

void TurnOffIn10sec::OnEnable() {
  timer = timeDelay;
  isTimerOn = true;
}

void TurnOffIn10sec::Update() {
  if (!isTimerOn) return;
  timer -= engine::Time::deltaTime();
  if (timer <= 0) {
    isTimerOn = false;
    timer = timeDelay;
    gameObject()->SetActive(false);
  }
}
