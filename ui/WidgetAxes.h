#pragma once
// The virtual axes an on-screen stick or pad owns while it is enabled: one or
// both of a horizontal and a vertical axis, registered under the widget's
// names and written together.
#include <memory>
#include <string>

#include "engine/input/CrossPlatformInput.h"
#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/RectTransform.h"

enum class AxisOption { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

class WidgetAxes {
 public:
  bool useX = false, useY = false;

  // A name another widget holds is refused by the layer (and logged); this
  // widget's writes then reach nobody.
  void Register(AxisOption use, const std::string& horizontalName, const std::string& verticalName);
  // By name, as the layer does.
  void Unregister();
  bool registered() const { return horizontal_ || vertical_; }
  // Only the axes in use are written.
  void Write(engine::Vector2 value);

 private:
  std::shared_ptr<engine::CrossPlatformInput::VirtualAxis> horizontal_, vertical_;
};

// Takes a widget part's rect the first time it is there, with where it rests.
void TakeWidgetPart(const engine::Ref<engine::SceneObject>& part, engine::Ref<engine::ui::RectTransform>& rect,
                    engine::Vector2& restPosition);

// The fields a widget's data names, checked as they are read: a stick's travel
// or a wheel's stop must be above 0, or every value it gives is a division by 0.
namespace widget_fields {
template <class Builder, class T, class M>
void Positive(Builder& t, const char* name, M T::*member) {
  t.fields().push_back(
      engine::reflect::FieldInfo{name,
                                 [member](void* self, const engine::Json& j, engine::reflect::ReadContext& c) {
                                   M& v = static_cast<T*>(self)->*member;
                                   engine::reflect::Codec<M>::Read(j, v, c);
                                   if (!(v > 0)) c.Fail("must be above 0");
                                 },
                                 [member](const void* self, const engine::reflect::WriteContext& w) -> engine::Json {
                                   return engine::reflect::Codec<M>::Write(static_cast<const T*>(self)->*member, w);
                                 }});
}
}  // namespace widget_fields
