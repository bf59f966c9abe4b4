/*
 * Keeps the visible state of an interactive widget in step with the pointer and its interactable
 * flag. Pointer handlers record hovered_ and pressed_, currentState() ranks them against
 * interactability, and ApplyState() shows the result on the target graphic as a tint or a swapped
 * sprite. LateUpdate() compares the state with the last one shown, which catches changes that
 * arrive without an event.
 */
#include "engine/ui/Selectable.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::Of(gameObject()).interactable; }

void Selectable::SetInteractable(bool on) {
  interactable = on;
  ApplyState();
}

// The order is the priority. Pressed outranks hovered, and leaving the widget clears only
// hovered_, so a press dragged off the widget still shows as Pressed until the button is released.
SelectionState Selectable::currentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  ApplyState();
}
void Selectable::OnPointerDown(PointerEventData& d) {
  if (d.button != PointerButton::Left) return;
  pressed_ = true;
  ApplyState();
}
void Selectable::OnPointerUp(PointerEventData& d) {
  if (d.button != PointerButton::Left) return;
  pressed_ = false;
  ApplyState();
}

void Selectable::OnEnable() { ApplyState(); }

void Selectable::OnDisable() {
  // Cleared first, so the widget does not come back highlighted or pressed from before it was
  // disabled.
  hovered_ = pressed_ = false;
  ApplyState();
}

// A canvas group can switch interactivity off without telling the widget.
void Selectable::LateUpdate() {
  // This also catches direct writes to interactable. Changed colours or sprites alone do not alter
  // the state, so they show at the next ApplyState().
  if (currentState() != shown_) ApplyState();
}

void Selectable::ApplyState() {
  const SelectionState s = currentState();
  // Recorded before the early returns, so a widget without a graphic does not reapply every frame.
  shown_ = s;
  Graphic* g = target();
  if (!g) return;
  if (transition == Transition::ColorTint) {
    const Color c = s == SelectionState::Pressed       ? colors.pressedColor
                    : s == SelectionState::Highlighted ? colors.highlightedColor
                    : s == SelectionState::Disabled    ? colors.disabledColor
                                                       : colors.normalColor;
    g->SetTint(c * colors.colorMultiplier);
  } else if (transition == Transition::SpriteSwap) {
    auto* image = dynamic_cast<Image*>(g);
    if (!image) return;
    // The image's own sprite is saved before the first swap overwrites it. The flag is separate
    // because that sprite may itself be null.
    if (!haveNormalSprite_) {
      normalSprite_ = image->sprite;
      haveNormalSprite_ = true;
    }
    const SpritePtr& swap = s == SelectionState::Pressed       ? spriteState.pressedSprite
                            : s == SelectionState::Highlighted ? spriteState.highlightedSprite
                            : s == SelectionState::Disabled    ? spriteState.disabledSprite
                                                               : normalSprite_;
    // A state with no sprite of its own falls back to the normal one.
    image->sprite = swap ? swap : normalSprite_;
  }
}

ENGINE_ENUM(Transition, {"None", Transition::None}, {"ColorTint", Transition::ColorTint},
            {"SpriteSwap", Transition::SpriteSwap});

ENGINE_REFLECT_AS(Selectable, Behaviour, "Selectable") {
  t.Field("interactable", &Selectable::interactable);
  t.Field("transition", &Selectable::transition);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("colors", &Selectable::colors);
  t.Field("spriteState", &Selectable::spriteState);
  t.Method("SetInteractable", &Selectable::SetInteractable);
}

}  // namespace engine::ui
