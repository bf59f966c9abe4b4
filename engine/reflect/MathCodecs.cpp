/*
 * Converts curves, gradients, rectangles and boxes between JSON and the engine's math types. The
 * readers accept several shapes, refuse unknown members and assign the target last, so a failed
 * read leaves it unchanged. Plain numbers pass through Number, and FieldPart extends the context's
 * field name while a part is read, so an error points at the exact element. The writers give one
 * fixed shape per type. The readers rely on c.Fail not returning.
 */
#include "engine/reflect/MathCodecs.h"
#include "engine/reflect/Keys.h"

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace engine::reflect {

namespace {

// Names the part of the field being read in errors ("HealthCurve.keys[2]"), and
// puts the field's own name back afterwards.
class FieldPart {
 public:
  // saved_ takes the old name before the body extends it. Parts nest: ".colorKeys" and then "[1]"
  // add up to ".colorKeys[1]", and leaving the scopes peels them off in reverse order.
  FieldPart(ReadContext& c, const std::string& part) : c_(c), saved_(c.field) { c_.field = saved_ + part; }
  ~FieldPart() { c_.field = saved_; }
  // A copy would put the old name back a second time, when its own scope ends.
  FieldPart(const FieldPart&) = delete;
  FieldPart& operator=(const FieldPart&) = delete;

 private:
  ReadContext& c_;
  std::string saved_;
};

// Built up in place: g++ 12 warns falsely (-Wrestrict) on "[" + to_string(i) at -O2.
std::string Index(size_t i) {
  std::string s = std::to_string(i);
  s.insert(s.begin(), '[');
  s.push_back(']');
  return s;
}

// `what` completes the message, as in "expected a number for the width"; the type check comes
// first so that a string or list gets this wording.
float Number(const Json& j, ReadContext& c, const char* what) {
  if (!j.is_number()) c.Fail(std::string("expected a number for ") + what);
  return detail::FiniteFloat(j, c);
}

// Unknown members are errors: a misspelt "postwrap" must not silently read as Clamp.
void OnlyMembers(const Json& j, std::initializer_list<const char*> allowed, ReadContext& c) {
  CheckKeys(j, Keys(allowed), c);
}

// JSON has no number for infinity, so the two infinite tangents travel as strings, spelled exactly
// so; "infinity" is an error. Finite ones go through Number.
float Tangent(const Json& j, ReadContext& c) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    c.Fail("expected a number, \"Infinity\" or \"-Infinity\" for a tangent, not \"" + s + "\"");
  }
  return Number(j, c, "a tangent");
}

// The counterpart of Tangent: an infinite float left as a number would be dumped as null.
Json WriteTangent(float t) {
  if (std::isinf(t)) return t > 0 ? "Infinity" : "-Infinity";
  return t;
}

// Four spellings give Clamp, so a curve read with "Once" is written back as "Clamp".
WrapMode ReadWrap(const Json& j, ReadContext& c) {
  if (!j.is_string()) c.Fail("expected \"Clamp\", \"Loop\" or \"PingPong\"");
  const std::string s = j.get<std::string>();
  if (s == "Clamp" || s == "Once" || s == "ClampForever" || s == "Default") return WrapMode::Clamp;
  if (s == "Loop") return WrapMode::Loop;
  if (s == "PingPong") return WrapMode::PingPong;
  c.Fail("unknown wrap mode \"" + s + "\" (expected \"Clamp\", \"Loop\" or \"PingPong\")");
}

// Clamp leaves the switch for the final return, which also answers for a value outside the enum.
const char* WrapName(WrapMode m) {
  switch (m) {
    case WrapMode::Loop:
      return "Loop";
    case WrapMode::PingPong:
      return "PingPong";
    case WrapMode::Clamp:
      break;
  }
  return "Clamp";
}

// One key; false when it came without tangents.
bool ReadKey(const Json& j, Keyframe& k, ReadContext& c) {
  if (j.is_array()) {
    // Three elements would be one tangent without the other, which the object form refuses as
    // well.
    if (j.size() != 2 && j.size() != 4) c.Fail("expected a key [time, value] or [time, value, inTangent, outTangent]");
    k.time = Number(j[0], c, "the time");
    k.value = Number(j[1], c, "the value");
    // The tangents still hold Keyframe's defaults here; the caller has to smooth them once all
    // keys are in.
    if (j.size() == 2) return false;
    k.inTangent = Tangent(j[2], c);
    k.outTangent = Tangent(j[3], c);
    return true;
  }
  if (j.is_object()) {
    OnlyMembers(j, {"time", "value", "inTangent", "outTangent"}, c);
    // Checked before the lookups below, because operator[] on a const Json must not be given a
    // missing key.
    if (!j.contains("time") || !j.contains("value")) c.Fail("a key needs a \"time\" and a \"value\"");
    k.time = Number(j["time"], c, "the time");
    k.value = Number(j["value"], c, "the value");
    const bool in = j.contains("inTangent"), out = j.contains("outTangent");
    if (in != out) c.Fail("a key gives both tangents or neither");
    if (!in) return false;
    k.inTangent = Tangent(j["inTangent"], c);
    k.outTangent = Tangent(j["outTangent"], c);
    return true;
  }
  c.Fail("expected a key [time, value, inTangent, outTangent]");
}

}  // namespace

void Codec<AnimationCurve>::Read(const Json& j, AnimationCurve& v, ReadContext& c) {
  // Points at the list of keys wherever it is: j itself for a bare list, the "keys" member for an
  // object. The loop below then serves both forms.
  const Json* keys = &j;
  WrapMode pre = WrapMode::Clamp, post = WrapMode::Clamp;
  if (j.is_object()) {
    OnlyMembers(j, {"keys", "preWrap", "postWrap"}, c);
    if (!j.contains("keys")) c.Fail("a curve needs \"keys\"");
    keys = &j["keys"];
    if (j.contains("preWrap")) {
      FieldPart p(c, ".preWrap");
      pre = ReadWrap(j["preWrap"], c);
    }
    if (j.contains("postWrap")) {
      FieldPart p(c, ".postWrap");
      post = ReadWrap(j["postWrap"], c);
    }
  } else if (!j.is_array()) {
    c.Fail("expected a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}");
  }
  if (!keys->is_array()) {
    FieldPart p(c, ".keys");
    c.Fail("expected a list of keys");
  }
  AnimationCurve curve;
  std::vector<float> smoothTimes;
  for (size_t i = 0; i < keys->size(); ++i) {
    // The third key is reported as ".keys[2]" in the object form and as "[2]" in a bare list.
    FieldPart p(c, (keys == &j ? "" : ".keys") + Index(i));
    Keyframe k;
    const bool hasTangents = ReadKey((*keys)[i], k, c);
    // Compared as floats, so two times that differ in the text but round to the same float clash
    // too. Distinct times are also what lets the smoothing pass below find a key by its time.
    for (const Keyframe& other : curve.keys())
      if (other.time == k.time) c.Fail("two keys at time " + fmt::format("{}", k.time));
    curve.AddKey(k);
    // Remembers the time rather than the position, so nothing here depends on where AddKey puts
    // the key.
    if (!hasTangents) smoothTimes.push_back(k.time);
  }
  // Smooth tangents need every neighbour in place first.
  for (float t : smoothTimes)
    for (int i = 0; i < curve.length(); ++i)
      if (curve[i].time == t) curve.SmoothTangents(i);
  curve.preWrapMode = pre;
  curve.postWrapMode = post;
  v = std::move(curve);
}

// Keys are written with both tangents, even those that were smoothed on reading, so reading the
// result takes the stored slopes and computes none anew.
Json Codec<AnimationCurve>::Write(const AnimationCurve& v, const WriteContext&) {
  Json keys = Json::array();
  for (const Keyframe& k : v.keys())
    keys.push_back(Json::array({k.time, k.value, WriteTangent(k.inTangent), WriteTangent(k.outTangent)}));
  return Json{{"keys", std::move(keys)}, {"preWrap", WrapName(v.preWrapMode)}, {"postWrap", WrapName(v.postWrapMode)}};
}

namespace {
// Both ends are allowed: 0 and 1 pass, 1.5 is an error.
float KeyTime(const Json& j, ReadContext& c) {
  const float t = Number(j, c, "the time");
  if (t < 0.0f || t > 1.0f) c.Fail("a gradient key's time lies in 0..1, not " + fmt::format("{}", t));
  return t;
}
}  // namespace

void Codec<Gradient>::Read(const Json& j, Gradient& v, ReadContext& c) {
  if (!j.is_object()) c.Fail("expected a gradient {\"colorKeys\": [...], \"alphaKeys\": [...]}");
  OnlyMembers(j, {"colorKeys", "alphaKeys", "mode"}, c);
  // Starts from the keys v already has, so a list missing from the data keeps its old keys.
  std::vector<GradientColorKey> colors = v.colorKeys();
  std::vector<GradientAlphaKey> alphas = v.alphaKeys();
  // Unlike the key lists, the mode is not taken over from v: data without "mode" gives Blend even
  // where v was Fixed.
  GradientMode mode = GradientMode::Blend;
  if (j.contains("colorKeys")) {
    const Json& list = j["colorKeys"];
    FieldPart p(c, ".colorKeys");
    if (!list.is_array()) c.Fail("expected a list of colour keys");
    // A list that is present replaces the old keys as a whole; nothing is merged.
    colors.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      FieldPart k(c, Index(i));
      const Json& e = list[i];
      GradientColorKey key;
      // The length tells the array forms apart: [0.5, 1, 0, 0] is red at the middle, while [0.5,
      // "#FF0000"] has two elements and leaves the colour to its own codec.
      if (e.is_array() && e.size() == 4) {
        key.time = KeyTime(e[0], c);
        key.color = Color(Number(e[1], c, "red"), Number(e[2], c, "green"), Number(e[3], c, "blue"));
      } else if (e.is_array() && e.size() == 2) {
        key.time = KeyTime(e[0], c);
        Codec<Color>::Read(e[1], key.color, c);
        // Transparency comes from the alpha keys, so an alpha given with the colour is dropped.
        key.color.a = 1;
      } else if (e.is_object()) {
        OnlyMembers(e, {"time", "color"}, c);
        if (!e.contains("time") || !e.contains("color")) c.Fail("a colour key needs a \"time\" and a \"color\"");
        key.time = KeyTime(e["time"], c);
        Codec<Color>::Read(e["color"], key.color, c);
        key.color.a = 1;
      } else {
        c.Fail("expected a colour key [time, r, g, b]");
      }
      colors.push_back(key);
    }
  }
  if (j.contains("alphaKeys")) {
    const Json& list = j["alphaKeys"];
    FieldPart p(c, ".alphaKeys");
    if (!list.is_array()) c.Fail("expected a list of alpha keys");
    alphas.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      FieldPart k(c, Index(i));
      const Json& e = list[i];
      GradientAlphaKey key;
      if (e.is_array() && e.size() == 2) {
        key.time = KeyTime(e[0], c);
        key.alpha = Number(e[1], c, "the alpha");
      } else if (e.is_object()) {
        OnlyMembers(e, {"time", "alpha"}, c);
        if (!e.contains("time") || !e.contains("alpha")) c.Fail("an alpha key needs a \"time\" and an \"alpha\"");
        key.time = KeyTime(e["time"], c);
        key.alpha = Number(e["alpha"], c, "the alpha");
      } else {
        c.Fail("expected an alpha key [time, alpha]");
      }
      alphas.push_back(key);
    }
  }
  if (j.contains("mode")) {
    FieldPart p(c, ".mode");
    const Json& m = j["mode"];
    // A value that is no string equals neither name and ends in the same error, so no type check
    // is needed first.
    if (m == "Blend")
      mode = GradientMode::Blend;
    else if (m == "Fixed")
      mode = GradientMode::Fixed;
    else
      c.Fail("expected \"Blend\" or \"Fixed\"");
  }
  Gradient g(std::move(colors), std::move(alphas), mode);
  v = std::move(g);
}

// Colour keys go out as time, r, g, b without alpha, matching Read, which takes none from them.
Json Codec<Gradient>::Write(const Gradient& v, const WriteContext&) {
  Json colors = Json::array(), alphas = Json::array();
  for (const auto& k : v.colorKeys()) colors.push_back(Json::array({k.time, k.color.r, k.color.g, k.color.b}));
  for (const auto& k : v.alphaKeys()) alphas.push_back(Json::array({k.time, k.alpha}));
  return Json{{"colorKeys", std::move(colors)},
              {"alphaKeys", std::move(alphas)},
              {"mode", v.mode == GradientMode::Fixed ? "Fixed" : "Blend"}};
}

void Codec<Rect>::Read(const Json& j, Rect& v, ReadContext& c) {
  static const char* kShape = "expected a rectangle [x, y, width, height]";
  if (j.is_array()) {
    if (j.size() != 4) c.Fail(kShape);
    // Braces evaluate from left to right, so with several bad numbers the first in the order x, y,
    // width, height is the one reported.
    v = Rect{Number(j[0], c, "x"), Number(j[1], c, "y"), Number(j[2], c, "the width"), Number(j[3], c, "the height")};
    return;
  }
  if (j.is_object()) {
    OnlyMembers(j, {"x", "y", "width", "height"}, c);
    if (!j.contains("x") || !j.contains("y") || !j.contains("width") || !j.contains("height")) c.Fail(kShape);
    v = Rect{Number(j["x"], c, "x"), Number(j["y"], c, "y"), Number(j["width"], c, "the width"),
             Number(j["height"], c, "the height")};
    return;
  }
  c.Fail(kShape);
}

Json Codec<Rect>::Write(const Rect& v, const WriteContext&) { return Json::array({v.x, v.y, v.width, v.height}); }

// Takes a box either as corners or as a center with a size or extents. Mixing the two forms is an
// error, since they could contradict each other.
void Codec<Bounds>::Read(const Json& j, Bounds& v, ReadContext& c) {
  static const char* kShape = "expected a box {\"center\": [x, y, z], \"size\": [x, y, z]}";
  if (!j.is_object()) c.Fail(kShape);
  OnlyMembers(j, {"center", "size", "extents", "min", "max"}, c);
  // The part's name is gone again when the lambda returns, so the checks that follow report the
  // box as a whole. The member must exist before this is called.
  auto vec = [&](const char* name) {
    FieldPart p(c, std::string(".") + name);
    Vector3 r;
    Codec<Vector3>::Read(j[name], r, c);
    return r;
  };
  // Members left out keep the defaults of a new Bounds, not what v held.
  Bounds b;
  if (j.contains("min") || j.contains("max")) {
    if (!j.contains("min") || !j.contains("max") || j.contains("center") || j.contains("size") || j.contains("extents"))
      c.Fail("a box is given by \"min\" and \"max\", or by \"center\" and \"size\"");
    const Vector3 lo = vec("min"), hi = vec("max");
    // Equal corners pass, so a flat box or a single point is allowed.
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) c.Fail("a box's \"min\" lies above its \"max\"");
    b = Bounds::FromMinMax(lo, hi);
  } else {
    if (j.contains("size") && j.contains("extents")) c.Fail("a box gives \"size\" or \"extents\", not both");
    if (j.contains("center")) b.center = vec("center");
    // Bounds stores half sizes: a size of [2, 4, 6] becomes extents of [1, 2, 3].
    if (j.contains("size")) b.extents = vec("size") * 0.5f;
    if (j.contains("extents")) b.extents = vec("extents");
    // One check covers both spellings, because halving a size keeps its sign.
    if (b.extents.x < 0 || b.extents.y < 0 || b.extents.z < 0) c.Fail("a box's size cannot be negative");
  }
  v = b;
}

// Writes the full size, which Read halves again.
Json Codec<Bounds>::Write(const Bounds& v, const WriteContext& w) {
  return Json{{"center", Codec<Vector3>::Write(v.center, w)}, {"size", Codec<Vector3>::Write(v.size(), w)}};
}

}  // namespace engine::reflect
