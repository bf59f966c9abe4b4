/*
 * Checks how curves, gradients, rectangles and boxes pass between JSON and their C++ types through
 * Codec, and how bad data is reported. Read parses a literal text, while RoundTrip writes a value,
 * dumps it and reads the result into a fresh one. Both give the codec a ReadContext from Where,
 * whose file, object and field names end up in error messages. A codec lengthens the field name as
 * it goes down into keys and must restore it, even when it throws.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "engine/reflect/MathCodecs.h"
#include "engine/reflect/Registry.h"
#include "tests/testing/CaseName.h"

using engine::AnimationCurve;
using engine::Bounds;
using engine::Color;
using engine::Gradient;
using engine::GradientMode;
using engine::Json;
using engine::Rect;
using engine::Vector3;
using engine::WrapMode;
using engine::reflect::Codec;
using engine::reflect::DataError;
using engine::reflect::ReadContext;
using engine::reflect::WriteContext;

namespace {

// The error tests search messages for this file and object name, so a change here has to be made
// there too.
ReadContext Where(const std::string& field) {
  ReadContext c;
  c.file = "templates/Enemy.json";
  c.objectPath = "Enemy";
  c.field = field;
  return c;
}

// The text must be valid JSON, since parsing comes before the codec. The target starts at its
// defaults, so whatever the text leaves out can be checked as a default.
template <class T>
T Read(const std::string& text) {
  T v{};
  ReadContext c = Where("field");
  Codec<T>::Read(Json::parse(text), v, c);
  return v;
}

// back starts from defaults, not from a copy of v, so a member the codec forgets to write shows as
// a difference.
template <class T>
T RoundTrip(const T& v) {
  const Json j = Codec<T>::Write(v, WriteContext{});
  T back{};
  ReadContext c = Where("field");
  // Through text, as a data file would carry it.
  Codec<T>::Read(Json::parse(j.dump()), back, c);
  return back;
}

TEST(MathCodecs, RoundTripThroughDataText) {
  // JSON has no number for infinity, so that tangent survives the dump only if the codec writes it
  // in another form. The two wrap modes differ so that a swap would be noticed.
  AnimationCurve curve({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1.5f, -2, 0.25f, -0.75f}, {3, 4, 1, 1}});
  curve.preWrapMode = WrapMode::PingPong;
  curve.postWrapMode = WrapMode::Loop;
  EXPECT_EQ(RoundTrip(curve), curve);

  const Gradient g({{Color(1, 0.5f, 0), 0}, {Color(0, 0, 1), 0.75f}}, {{0.2f, 0}, {1, 0.5f}, {0, 1}},
                   GradientMode::Fixed);
  EXPECT_EQ(RoundTrip(g), g);

  // Four different numbers make an exchanged position or size fail the comparison.
  EXPECT_EQ(RoundTrip(Rect{1, 2, 30, 40}), (Rect{1, 2, 30, 40}));
  const Bounds b{Vector3(1, 2, 3), Vector3(0.5f, 1, 2)};
  EXPECT_EQ(RoundTrip(b), b);
}

TEST(MathCodecs, CurveShapes) {
  // The bare list, with keys that leave their tangents to be smoothed.
  const auto smooth = Read<AnimationCurve>("[[0, 0], [1, 1], [2, 0]]");
  ASSERT_EQ(smooth.length(), 3);
  // Missing tangents follow the slopes to the neighbours: (1 - 0) / (1 - 0) = 1 at the first key
  // and (0 - 1) / (2 - 1) = -1 at the last. At the peak the two cancel to 0.
  EXPECT_FLOAT_EQ(smooth[0].outTangent, 1.0f);
  EXPECT_FLOAT_EQ(smooth[1].inTangent, 0.0f);
  EXPECT_FLOAT_EQ(smooth[2].inTangent, -1.0f);
  EXPECT_EQ(smooth.postWrapMode, WrapMode::Clamp);

  // One list may mix keys written as objects and as arrays. They are given at times 2 and 0, so
  // the object key ends up at index 1.
  const auto full = Read<AnimationCurve>(
      R"({"keys": [{"time": 2, "value": 3, "inTangent": 0, "outTangent": "-Infinity"}, [0, 1, 0, 0]],
          "postWrap": "Once"})");
  ASSERT_EQ(full.length(), 2);
  EXPECT_EQ(full[0].time, 0.0f);  // put in time order
  EXPECT_EQ(full[1].outTangent, -std::numeric_limits<float>::infinity());
  // Once is accepted as another name for Clamp.
  EXPECT_EQ(full.postWrapMode, WrapMode::Clamp);
}

TEST(MathCodecs, GradientRectAndBoxShapes) {
  // Three key forms are mixed and out of time order. In [1, 0, 0, 1] the first number is the time
  // and the rest are red, green and blue, so this is blue at time 1, not red with an alpha.
  const auto g = Read<Gradient>(R"({"colorKeys": [{"time": 0, "color": "#FF0000"}, [1, 0, 0, 1], [0.5, "#00FF00"]]})");
  EXPECT_EQ(g.Evaluate(0), Color(1, 0, 0, 1));
  EXPECT_EQ(g.Evaluate(1), Color(0, 0, 1, 1));
  // This time falls exactly on the key listed last. Without it, the result would be a blend of red
  // and blue.
  EXPECT_EQ(g.Evaluate(0.5f), Color(0, 1, 0, 1));
  EXPECT_EQ(g.alphaKeys().size(), 2u);  // left out: stays opaque

  EXPECT_EQ(Read<Rect>(R"({"x": 1, "y": 2, "width": 3, "height": 4})"), (Rect{1, 2, 3, 4}));

  const auto box = Read<Bounds>(R"({"min": [0, 0, 0], "max": [2, 4, 6]})");
  // The center is halfway, (0 + 2) / 2 = 1 on x, and extents are half the size, so both vectors
  // come out as 1, 2, 3.
  EXPECT_EQ(box.center, Vector3(1, 2, 3));
  EXPECT_EQ(box.extents, Vector3(1, 2, 3));
  EXPECT_EQ(Read<Bounds>(R"({"center": [1, 1, 1], "extents": [2, 2, 2]})").size(), Vector3(4, 4, 4));
}

// Curves and boxes read through a component's declared fields like any other type.
struct Tuning {
  AnimationCurve HealthCurve;
  Rect Area;
  // Codec<Tuning> works from these declarations, and the strings are the keys it looks for in the
  // data.
  static void Reflect(engine::reflect::FieldList<Tuning>& t) {
    t.Field("HealthCurve", &Tuning::HealthCurve);
    t.Field("Area", &Tuning::Area);
  }
};

TEST(MathCodecs, FieldsOfTheseTypesReadThroughTheRegistry) {
  Tuning t;
  ReadContext c = Where("Modifier");
  Codec<Tuning>::Read(Json::parse(R"({"HealthCurve": [[0, 100], [10, 1000]], "Area": [0, 0, 5, 5]})"), t, c);
  // The smoothed tangents both equal the slope (1000 - 100) / 10 = 90, so the curve is a straight
  // line and gives 100 + 5 * 90 = 550.
  EXPECT_FLOAT_EQ(t.HealthCurve.Evaluate(5), 550.0f);
  EXPECT_EQ(t.Area.width, 5.0f);
  const Json out = Codec<Tuning>::Write(t, WriteContext{});
  // A rectangle is written in its list form. Comparing Json values rather than text leaves spacing
  // out of it.
  EXPECT_EQ(out["Area"], Json::parse("[0, 0, 5, 5]"));
}

struct ErrorCase {
  std::string type, json, message;
};
// GoogleTest finds this by argument type and uses it to show the case when a test fails, instead
// of printing raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.type << " " << c.json; }

class MathCodecErrors : public ::testing::TestWithParam<ErrorCase> {};

// Bad data is a DataError naming the file, the object, the field (down to the key)
// and what is wrong.
TEST_P(MathCodecErrors, NameTheFieldAndTheFault) {
  const ErrorCase& e = GetParam();
  ReadContext c = Where("HealthCurve");
  const Json j = Json::parse(e.json);
  try {
    if (e.type == "curve") {
      AnimationCurve v;
      Codec<AnimationCurve>::Read(j, v, c);
    } else if (e.type == "gradient") {
      Gradient v;
      Codec<Gradient>::Read(j, v, c);
    } else if (e.type == "rect") {
      Rect v;
      Codec<Rect>::Read(j, v, c);
    } else {
      // Any type name not matched above lands here, so a misspelt one in the table would test
      // Bounds.
      Bounds v;
      Codec<Bounds>::Read(j, v, c);
    }
    FAIL() << "no error for " << e.json;
  } catch (const DataError& err) {
    const std::string what = err.what();
    EXPECT_NE(what.find("templates/Enemy.json"), std::string::npos) << what;
    EXPECT_NE(what.find("\"Enemy\""), std::string::npos) << what;
    EXPECT_NE(what.find(e.message), std::string::npos) << what;
  }
  // The error is thrown while the name is longer, for example HealthCurve.keys[1], so restoring
  // has to work on the throwing path too.
  EXPECT_EQ(c.field, "HealthCurve");  // put back for the next field
}

// Each message is a fragment to be found in the full text, so many start partway through the field
// path. The path follows the shape of the data: a bare list gives HealthCurve[0], the object form
// HealthCurve.keys[0]. Key names are case-sensitive, as the postwrap row shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, MathCodecErrors,
    ::testing::Values(
        ErrorCase{"curve", R"({"keys": [[0, 1], [0, 2]]})", "field \"HealthCurve.keys[1]\": two keys at time 0"},
        ErrorCase{"curve", R"({"keys": [[0, 1, 2]]})", "keys[0]\": expected a key [time, value]"},
        ErrorCase{"curve", R"({"keys": [[0, "a"]]})", "keys[0]\": expected a number for the value"},
        ErrorCase{"curve", R"([[0, 1, 0, "steep"]])", "HealthCurve[0]\": expected a number, \"Infinity\""},
        ErrorCase{"curve", R"({"keys": [[0, 1]], "postwrap": "Loop"})", "unknown key \"postwrap\""},
        ErrorCase{"curve", R"({"keys": [[0, 1]], "postWrap": "Bounce"})",
                  "HealthCurve.postWrap\": unknown wrap mode \"Bounce\""},
        ErrorCase{"curve", R"({"keys": 3})", "HealthCurve.keys\": expected a list of keys"},
        ErrorCase{"curve", R"("linear")", "expected a curve"},
        ErrorCase{"gradient", R"({"colorKeys": [[1.5, 1, 0, 0]]})",
                  "colorKeys[0]\": a gradient key's time lies in 0..1"},
        ErrorCase{"gradient", R"({"alphaKeys": [[0]]})", "alphaKeys[0]\": expected an alpha key"},
        ErrorCase{"gradient", R"({"mode": "Smooth"})", "HealthCurve.mode\": expected \"Blend\" or \"Fixed\""},
        ErrorCase{"rect", "[1, 2, 3]", "expected a rectangle [x, y, width, height]"},
        ErrorCase{"bounds", R"({"center": [0, 0, 0], "size": [-1, 1, 1]})", "size cannot be negative"},
        ErrorCase{"bounds", R"({"min": [0, 0, 0]})", "by \"min\" and \"max\""},
        ErrorCase{"bounds", R"({"center": [0, 0]})", "HealthCurve.center\": expected [x, y, z]"}),
    [](const auto& info) { return testing_support::CaseName(info.param.type, info.param.message); });

TEST(MathCodecs, AFailedReadLeavesTheFieldAsItWas) {
  AnimationCurve v = AnimationCurve::Linear(0, 0, 1, 1);
  const AnimationCurve before = v;
  ReadContext c = Where("HealthCurve");
  // The first key is good and the second is not, so a codec that filled v while reading would
  // leave it half changed.
  EXPECT_THROW(Codec<AnimationCurve>::Read(Json::parse("[[0, 1], [2, \"x\"]]"), v, c), DataError);
  EXPECT_EQ(v, before);
}

}  // namespace
