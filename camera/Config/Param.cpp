/*
 * Implements the parameter kinds a configuration can hold and their JSON form, an array that
 * starts with the kind's name. A reader parses that name, has Make create an empty parameter of
 * the kind, and lets Deserialize fill it or throw. Interpolate and Set then work between
 * parameters of the same kind; given another kind they change nothing. Numbers and vectors blend,
 * while flags, texts and selections take the target at once.
 */
#include "camera/Config/Param.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "camera/Utils/Interpolation.h"

namespace Game::Character::Config {

using engine::Json;
using Utils::Interpolation;

namespace {

// Must stay in the order of ConfigValue, because both conversions below use the enumerator's
// number as the index. A new kind also needs the loop bound in ParseConfigValue raised.
constexpr const char* KindNames[] = {"Bool", "Range", "Vector3", "Vector2", "String", "Selection"};

// n counts the kind's name too, so a Range asks for 4 and its message says 3 values. Extra
// elements are accepted.
void NeedSize(const Json& data, size_t n, const char* kind) {
  if (!data.is_array() || data.size() < n)
    throw std::runtime_error(std::string("a ") + kind + " needs " + std::to_string(n - 1) + " value(s) after its kind");
}

// Names what a value is without printing it: an authored value may be a whole tree.
std::string Kind(const Json& j) { return std::string("a ") + j.type_name(); }

// Checks the range as a double, before the narrowing cast could lose the evidence.
float Number(const Json& j) {
  if (!j.is_number()) throw std::runtime_error(Kind(j) + " where a number belongs");
  const double d = j.get<double>();
  // Beyond a float the value would turn infinite, and every blend through it NaN.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
    throw std::runtime_error("a number out of range");
  return static_cast<float>(d);
}

}  // namespace

const char* ConfigValueName(ConfigValue kind) { return KindNames[static_cast<int>(kind)]; }

// On an unknown name out is left unwritten, so callers must test the result first.
bool ParseConfigValue(const std::string& name, ConfigValue& out) {
  for (int i = 0; i < 6; ++i)
    if (name == KindNames[i]) {
      out = static_cast<ConfigValue>(i);
      return true;
    }
  return false;
}

std::unique_ptr<Param> Param::Make(ConfigValue kind) {
  switch (kind) {
    case ConfigValue::Bool:
      return std::make_unique<BoolParam>();
    case ConfigValue::Range:
      return std::make_unique<RangeParam>();
    case ConfigValue::Vector3:
      return std::make_unique<Vector3Param>();
    case ConfigValue::Vector2:
      return std::make_unique<Vector2Param>();
    case ConfigValue::String:
      return std::make_unique<StringParam>();
    case ConfigValue::Selection:
      return std::make_unique<SelectionParam>();
  }
  // Reached only if kind holds a number that matches none of the cases.
  return nullptr;
}

Json BoolParam::Serialize() const { return Json::array({"Bool", value}); }
void BoolParam::Deserialize(const Json& data) {
  NeedSize(data, 2, "Bool");
  if (!data[1].is_boolean()) throw std::runtime_error(Kind(data[1]) + " where true or false belongs");
  value = data[1].get<bool>();
}
// A flag has no halfway value, so the target's applies from the first step, whatever t is.
void BoolParam::Interpolate(const Param&, const Param& p1, float) {
  if (auto* b = dynamic_cast<const BoolParam*>(&p1)) value = b->value;
}
void BoolParam::Set(const Param& p) {
  if (auto* b = dynamic_cast<const BoolParam*>(&p)) value = b->value;
}

Json RangeParam::Serialize() const { return Json::array({"Range", value, min, max}); }
void RangeParam::Deserialize(const Json& data) {
  NeedSize(data, 4, "Range");
  // All three are read before any is stored, so a throw leaves the parameter whole.
  const float v = Number(data[1]), lo = Number(data[2]), hi = Number(data[3]);
  value = v;
  min = lo;
  max = hi;
}
void RangeParam::Interpolate(const Param& p0, const Param& p1, float t) {
  auto* a = dynamic_cast<const RangeParam*>(&p0);
  auto* b = dynamic_cast<const RangeParam*>(&p1);
  if (!a || !b) return;
  // The bounds move with the value under the same t, so limits that differ between modes do not
  // jump.
  value = Interpolation::LerpS2(a->value, b->value, t);
  min = Interpolation::LerpS2(a->min, b->min, t);
  max = Interpolation::LerpS2(a->max, b->max, t);
}
void RangeParam::Set(const Param& p) {
  if (auto* r = dynamic_cast<const RangeParam*>(&p)) {
    value = r->value;
    min = r->min;
    max = r->max;
  }
}

Json Vector3Param::Serialize() const { return Json::array({"Vector3", value.x, value.y, value.z}); }
void Vector3Param::Deserialize(const Json& data) {
  NeedSize(data, 4, "Vector3");
  value = engine::Vector3(Number(data[1]), Number(data[2]), Number(data[3]));
}
void Vector3Param::Interpolate(const Param& p0, const Param& p1, float t) {
  auto* a = dynamic_cast<const Vector3Param*>(&p0);
  auto* b = dynamic_cast<const Vector3Param*>(&p1);
  if (a && b) value = Interpolation::LerpS2(a->value, b->value, t);
}
void Vector3Param::Set(const Param& p) {
  if (auto* v = dynamic_cast<const Vector3Param*>(&p)) value = v->value;
}

Json Vector2Param::Serialize() const { return Json::array({"Vector2", value.x, value.y}); }
void Vector2Param::Deserialize(const Json& data) {
  NeedSize(data, 3, "Vector2");
  value = engine::Vector2(Number(data[1]), Number(data[2]));
}
void Vector2Param::Interpolate(const Param& p0, const Param& p1, float t) {
  auto* a = dynamic_cast<const Vector2Param*>(&p0);
  auto* b = dynamic_cast<const Vector2Param*>(&p1);
  if (a && b) value = Interpolation::LerpS2(a->value, b->value, t);
}
void Vector2Param::Set(const Param& p) {
  if (auto* v = dynamic_cast<const Vector2Param*>(&p)) value = v->value;
}

Json StringParam::Serialize() const { return Json::array({"String", value}); }
void StringParam::Deserialize(const Json& data) {
  NeedSize(data, 2, "String");
  if (!data[1].is_string()) throw std::runtime_error(Kind(data[1]) + " where a text belongs");
  value = data[1].get<std::string>();
}
void StringParam::Interpolate(const Param&, const Param& p1, float) {
  if (auto* s = dynamic_cast<const StringParam*>(&p1)) {
    // Once the text matches, further blend steps copy nothing.
    if (s->value != value) value = s->value;
  }
}
void StringParam::Set(const Param& p) {
  if (auto* s = dynamic_cast<const StringParam*>(&p)) value = s->value;
}

SelectionParam::SelectionParam(int i, std::vector<std::string> options)
    : value(std::make_shared<std::vector<std::string>>(std::move(options))) {
  // The option list already exists here, which SetIndex needs to clamp against.
  SetIndex(i);
}
// Writes the index and then the options, such as ["Selection", 0, "Simple", "Spherical"], the
// layout Deserialize reads from element 2 on.
Json SelectionParam::Serialize() const {
  Json a = Json::array({"Selection", index});
  for (auto& o : *value) a.push_back(o);
  return a;
}
void SelectionParam::Deserialize(const Json& data) {
  NeedSize(data, 2, "Selection");
  if (!data[1].is_number()) throw std::runtime_error(Kind(data[1]) + " where an index belongs");
  // Options are gathered in a new list, so a bad one throws with the old list and index intact,
  // and other holders of the old list see no change.
  auto options = std::make_shared<std::vector<std::string>>();
  for (size_t i = 2; i < data.size(); ++i) {
    if (!data[i].is_string()) throw std::runtime_error(Kind(data[i]) + " where an option text belongs");
    options->push_back(data[i].get<std::string>());
  }
  // Clamped before the conversion: an index beyond an int has no int value.
  const double i = data[1].get<double>();
  // The bounds reach one past each end and SetIndex does the rest. With two options, 1e12 becomes
  // 2 here and then 1, while -5 becomes -1 and then 0. A fraction is cut off, so 1.7 selects 1.
  const int index = std::isnan(i) ? 0 : static_cast<int>(std::clamp(i, -1.0, static_cast<double>(options->size())));
  value = std::move(options);
  // Must follow the new list, as the index is clamped against it.
  SetIndex(index);
}
// Only the index is taken and the option list stays this parameter's own. The index is not clamped
// here; Selected does that when reading.
void SelectionParam::Interpolate(const Param&, const Param& p1, float) {
  if (auto* s = dynamic_cast<const SelectionParam*>(&p1)) index = s->index;
}
void SelectionParam::Set(const Param& p) {
  if (auto* s = dynamic_cast<const SelectionParam*>(&p)) index = s->index;
}
// Gives the first match when an option is repeated, and -1 when there is none.
int SelectionParam::Find(const std::string& val) const {
  auto it = std::find(value->begin(), value->end(), val);
  return it == value->end() ? -1 : static_cast<int>(it - value->begin());
}
// Returns a reference without copying. The static empty text gives an empty list something that
// outlives the call.
const std::string& SelectionParam::Selected() const {
  static const std::string none;
  if (value->empty()) return none;
  return (*value)[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(value->size()) - 1))];
}
// The empty case is split off because std::clamp needs its lower bound not above the upper, and
// here that would be 0 and -1. With three options, 7 becomes 2.
void SelectionParam::SetIndex(int i) {
  index = value->empty() ? 0 : std::clamp(i, 0, static_cast<int>(value->size()) - 1);
}

}  // namespace Game::Character::Config
