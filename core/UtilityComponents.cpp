/*
 * Clears the profile when the prefs button is clicked, and registers three small behaviours, with
 * Click callable by name.
 */
#include "core/UtilityComponents.h"

#include "core/BaseProfile.h"
#include "engine/reflect/Registry.h"

void ClearPrefsButton::Click() { BaseProfile::ClearProfile(); }

ENGINE_REFLECT(DrawGizmoOnTransform, engine::Behaviour) {}
ENGINE_REFLECT_AS(Game::GlobalComponent::ActivateOnTriggerStayHack, engine::Behaviour, "ActivateOnTriggerStayHack") {}
ENGINE_REFLECT(ClearPrefsButton, engine::Behaviour) { t.Method("Click", &ClearPrefsButton::Click); }
