/*
 * Reads one JSON number into a field of a chosen kind and checks that it either arrives unchanged
 * or is refused with an error naming the file, object and field. ReadAs picks the Codec from the
 * kind's name and returns the result as a double, so one table can cover integers, floats, enums
 * and vectors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "engine/reflect/Codec.h"

using namespace engine;
using namespace engine::reflect;

namespace {

// The one-byte underlying type is what makes 300 too large: it holds at most 255.
enum class Slot : std::uint8_t { First, Second };

// One number written into one kind of field: either it is read as `expected`,
// or the error says `error`.
struct NumberCase {
  const char* name;
  const char* field;  // "int", "uint8", "int64", "float", "double", "enum", "vector"
  const char* text;   // the JSON as a data file spells it
  const char* error;  // nullptr: read fine
  // Compared only when error is null, so refused cases leave it at zero.
  double expected = 0;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// A name that matches none of the branches is read as a Vector3, so a misspelt kind in the table
// would not be reported as such.
double ReadAs(const std::string& field, const Json& j, ReadContext& c) {
  if (field == "int") {
    int v = 0;
    Codec<int>::Read(j, v, c);
    return v;
  }
  if (field == "uint8") {
    std::uint8_t v = 0;
    Codec<std::uint8_t>::Read(j, v, c);
    return v;
  }
  if (field == "int64") {
    std::int64_t v = 0;
    Codec<std::int64_t>::Read(j, v, c);
    // A double holds whole numbers exactly only up to 2^53, so an accepted int64 case should stay
    // within that.
    return static_cast<double>(v);
  }
  if (field == "float") {
    float v = 0;
    Codec<float>::Read(j, v, c);
    return v;
  }
  if (field == "double") {
    double v = 0;
    Codec<double>::Read(j, v, c);
    return v;
  }
  if (field == "enum") {
    Slot v = Slot::First;
    Codec<Slot>::Read(j, v, c);
    return static_cast<double>(v);
  }
  Vector3 v;
  Codec<Vector3>::Read(j, v, c);
  // Only x is returned, so an accepted vector case would say nothing about y and z.
  return v.x;
}

class NumberFields : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFields, AreReadWhenTheyFitAndNamedWhenTheyDoNot) {
  const NumberCase& k = GetParam();
  ReadContext c;
  c.file = "templates/Probe.json";
  c.objectPath = "Probe";
  c.field = "Value";
  // JSON text cannot spell infinity; scenes made in code can hold it.
  const Json j = std::string(k.text) == "inf" ? Json(std::numeric_limits<double>::infinity()) : Json::parse(k.text);
  if (!k.error) {
    // The comparison is made in double, so an accepted float case needs a value that float holds
    // exactly, as it does -12345.5.
    EXPECT_DOUBLE_EQ(ReadAs(k.field, j, c), k.expected);
    return;
  }
  try {
    ReadAs(k.field, j, c);
    FAIL() << "expected an error";
  } catch (const DataError& e) {
    const std::string what = e.what();
    // A substring is enough, so a short "does not fit" also matches messages that go on to name
    // the kind of field.
    EXPECT_NE(what.find(k.error), std::string::npos) << what;
    EXPECT_NE(what.find("templates/Probe.json: object \"Probe\": field \"Value\""), std::string::npos) << what;
  }
}

// The integer cases sit at the edges: 2147483647 is 2^31 - 1, the largest int, and
// 9223372036854775808 is 2^63, one past the largest int64, tried both as an integer and as a float
// because JSON stores the two differently. 1e39 exceeds the largest float, about 3.4e38, while a
// double holds 1e300. A float spelling is accepted for an int when it is whole, as -12.0 is and
// 1.5 is not; the enum refuses 1e300 with a message about its kind, not its range.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFields,
    ::testing::Values(NumberCase{"IntOf1e30", "int", "1e30", "the number 1e+30 does not fit a whole-number field"},
                      NumberCase{"IntOf1e300", "int", "1e300", "does not fit a whole-number field"},
                      NumberCase{"IntBeyondItsRange", "int", "3000000000", "does not fit"},
                      NumberCase{"IntAtItsLimit", "int", "2147483647", nullptr, 2147483647.0},
                      NumberCase{"IntWrittenAsWholeFloat", "int", "-12.0", nullptr, -12},
                      NumberCase{"IntOfAFraction", "int", "1.5", "expected a whole number"},
                      NumberCase{"Int64Of2To63", "int64", "9223372036854775808", "does not fit"},
                      NumberCase{"Int64Of2To63AsFloat", "int64", "9.223372036854775808e18", "does not fit"},
                      NumberCase{"ByteOfMinusOne", "uint8", "-1", "does not fit"},
                      NumberCase{"ByteOf256", "uint8", "256", "does not fit"},
                      NumberCase{"FloatOf1e39", "float", "1e39", "does not fit a float field"},
                      NumberCase{"InfiniteFloat", "float", "inf", "expected a finite number"},
                      NumberCase{"InfiniteDouble", "double", "inf", "expected a finite number"},
                      NumberCase{"FloatOutsideAnyRangeIsKept", "float", "-12345.5", nullptr, -12345.5},
                      NumberCase{"DoubleOf1e300", "double", "1e300", nullptr, 1e300},
                      NumberCase{"EnumBeyondItsType", "enum", "300", "does not fit"},
                      NumberCase{"EnumOfAFloat", "enum", "1e300", "expected a name or a number"},
                      NumberCase{"PositionOf1e39", "vector", "[1e39, 0, 0]", "does not fit a float field"},
                      NumberCase{"PositionWithAStrayMember", "vector", R"({"x": 1, "y": 2, "z": 3, "w": 4})",
                                 "expected [x, y, z]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
