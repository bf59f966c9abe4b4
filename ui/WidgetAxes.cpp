/*
 * Publishes a widget's two-dimensional value as virtual input axes, for the directions it uses.
 * Register creates them, Write feeds them, and Unregister removes them, after which Write does
 * nothing until the next Register.
 */
#include "ui/WidgetAxes.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"

ENGINE_ENUM(AxisOption, {"Both", AxisOption::Both}, {"OnlyHorizontal", AxisOption::OnlyHorizontal},
            {"OnlyVertical", AxisOption::OnlyVertical});

using engine::CrossPlatformInput;

void WidgetAxes::Register(AxisOption use, const std::string& horizontalName, const std::string& verticalName) {
  // Axes from an earlier call go first, so a second Register under other names leaves no old axis
  // behind.
  Unregister();
  useX = use == AxisOption::Both || use == AxisOption::OnlyHorizontal;
  useY = use == AxisOption::Both || use == AxisOption::OnlyVertical;
  if (useX) {
    horizontal_ = std::make_shared<CrossPlatformInput::VirtualAxis>(horizontalName);
    CrossPlatformInput::RegisterVirtualAxis(horizontal_);
  }
  if (useY) {
    vertical_ = std::make_shared<CrossPlatformInput::VirtualAxis>(verticalName);
    CrossPlatformInput::RegisterVirtualAxis(vertical_);
  }
}

void WidgetAxes::Unregister() {
  // The axis supplies the name it was created with, so a name setting changed since then does not
  // matter.
  if (horizontal_) CrossPlatformInput::UnRegisterVirtualAxis(horizontal_->name());
  if (vertical_) CrossPlatformInput::UnRegisterVirtualAxis(vertical_->name());
  horizontal_.reset();
  vertical_.reset();
}

void WidgetAxes::Write(engine::Vector2 value) {
  if (useX && horizontal_) horizontal_->Update(value.x);
  if (useY && vertical_) vertical_->Update(value.y);
}

void TakeWidgetPart(const engine::Ref<engine::SceneObject>& part, engine::Ref<engine::ui::RectTransform>& rect,
                    engine::Vector2& restPosition) {
  // The rest position is taken once, with the rect; measuring again later could record a part that
  // has been moved.
  if (rect || !part) return;
  rect.Reset(part->GetComponent<engine::ui::RectTransform>());
  if (rect) restPosition = rect->anchoredPosition;
}
