/*
 * Registers the panel list by name, so that scene data can fill it.
 */
#include "ui/UISetUpHelper.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(UISetUpHelper, engine::Behaviour) { t.Field("Panels", &UISetUpHelper::Panels); }
