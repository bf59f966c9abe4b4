#pragma once
// The base of interactive widgets: interactable (also switched off by a canvas
// group above), and a transition that shows the state (normal, highlighted,
// pressed, disabled) by tinting the target graphic or swapping its sprite.
#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

enum class Transition { None, ColorTint, SpriteSwap };
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  static void Reflect(reflect::FieldList<ColorBlock>& t) {
    t.Field("normalColor", &ColorBlock::normalColor).Field("highlightedColor", &ColorBlock::highlightedColor);
    t.Field("pressedColor", &ColorBlock::pressedColor).Field("disabledColor", &ColorBlock::disabledColor);
    t.Field("colorMultiplier", &ColorBlock::colorMultiplier);
  }
};

struct SpriteState {
  SpritePtr highlightedSprite, pressedSprite, disabledSprite;
  static void Reflect(reflect::FieldList<SpriteState>& t) {
    t.Field("highlightedSprite", &SpriteState::highlightedSprite).Field("pressedSprite", &SpriteState::pressedSprite);
    t.Field("disabledSprite", &SpriteState::disabledSprite);
  }
};

class Selectable : public Behaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Ref<Graphic> targetGraphic;  // the graphic on the same object when not set
  ColorBlock colors;
  SpriteState spriteState;

  // Interactable and not switched off by a canvas group.
  bool IsInteractable() const;
  void SetInteractable(bool on);
  SelectionState currentState() const;
  Graphic* target() const;

  void OnPointerEnter(PointerEventData&) override;
  void OnPointerExit(PointerEventData&) override;
  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 protected:
  void ApplyState();
  bool hovered_ = false, pressed_ = false;

 private:
  SpritePtr normalSprite_;
  bool haveNormalSprite_ = false;
  SelectionState shown_ = SelectionState::Normal;
};

}  // namespace engine::ui
