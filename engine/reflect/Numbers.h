#pragma once
// Numbers for readers that read their own JSON rather than declared fields, and
// bounds on declared number fields: checked as the registry checks fields.
#include <type_traits>

#include "engine/reflect/Codec.h"
#include "engine/reflect/Registry.h"

namespace engine::reflect {

// A number, finite and within T (1e39 is no float, 1e10 no int); anything else is
// a DataError naming c's file, object and field.
template <class T>
  requires std::is_arithmetic_v<T>
T Number(const Json& j, ReadContext& c) {
  T v{};
  Codec<T>::Read(j, v, c);
  return v;
}

[[noreturn]] void FailNotAbove(const Json& j, double bound, const ReadContext& c);

// The same, and above a bound the engine needs (a mass, a size: above 0).
template <class T>
  requires std::is_arithmetic_v<T>
T NumberAbove(const Json& j, double bound, ReadContext& c) {
  const T v = Number<T>(j, c);
  if (!(static_cast<double>(v) > bound)) FailNotAbove(j, bound, c);
  return v;
}

// A declared number field whose data must be above bound: after
//   t.Field("mass", &Rigidbody::mass);
//   reflect::RequireAbove(t.fields().back(), 0);
// a mass of -5 in data is an error naming the field.
void RequireAbove(FieldInfo& field, double bound);

}  // namespace engine::reflect
