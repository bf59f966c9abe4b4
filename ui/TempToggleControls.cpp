/*
 * Registers the component's two flags by name; no behaviour is attached to them.
 */
#include "ui/TempToggleControls.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(TempToggleControls, engine::Behaviour) {
  t.Field("mobileControl", &TempToggleControls::mobileControl);
  t.Field("IsMobileControl", &TempToggleControls::IsMobileControl);
}
