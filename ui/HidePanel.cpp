#include "ui/HidePanel.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(HidePanel, engine::Behaviour) { t.Method("DeActive", &HidePanel::DeActive); }

void HidePanel::DeActive() { gameObject()->SetActive(false); }
