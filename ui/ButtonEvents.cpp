/*
 * Registers the event fields of the press and release components for reflection under their own
 * names.
 */
#include "ui/ButtonOnDown.h"
#include "ui/ButtonOnUp.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(ButtonOnDown, engine::Behaviour) { t.Field("OnDownEvents", &ButtonOnDown::OnDownEvents); }
ENGINE_REFLECT(ButtonOnUp, engine::Behaviour) { t.Field("OnUpEvents", &ButtonOnUp::OnUpEvents); }
