// The one parse of data text: what it refuses, and that it reads everything
// else as the JSON library's own parser would.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/reflect/Codec.h"
#include "engine/reflect/DataFile.h"

using namespace engine;
using namespace engine::reflect;

namespace {

// Lists(2) gives [[]], so the innermost empty list counts as a level.
std::string Lists(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }
// Objects(2) gives {"a":{"a":0}}. The innermost value is a plain number and adds no level, so the
// count matches that of Lists.
std::string Objects(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"a":)";
  s += "0";
  return s + std::string(levels, '}');
}

// Every entry of expected must occur in the message, in any order.
struct BadText {
  const char* name;
  std::string text;
  std::vector<const char*> expected;  // parts of the error
};
// Keeps failure output to the case's name; without it gtest would print the struct's raw bytes.
void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }

class RefusedText : public ::testing::TestWithParam<BadText> {};

TEST_P(RefusedText, IsADataErrorNamingTheFile) {
  try {
    ParseDataText(GetParam().text, "templates/Hero.json");
    FAIL() << "expected a DataError";
  } catch (const DataError& e) {
    const std::string what = e.what();
    // A search limited to position 0 is a prefix test: the message must start with the file name,
    // not merely contain it.
    EXPECT_EQ(what.rfind("templates/Hero.json: ", 0), 0u) << what;
    for (const char* part : GetParam().expected) EXPECT_NE(what.find(part), std::string::npos) << what;
  }
}

// Paths count list elements from zero, so /components/1 is the second component. The limit must be
// noticed while reading: the unclosed lists report their depth, not the missing brackets, and
// AMillionObjects is about six million characters that must be refused without recursion.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedText,
    ::testing::Values(
        BadText{"RepeatedKeyAtTheTop", R"({ "mass": 70, "mass": -5 })",
                {"the key \"mass\" appears twice in the top-level object"}},
        BadText{"RepeatedKeyDeepInside",
                R"({ "components": [ { "type": "A" }, { "type": "Rigidbody", "mass": 70, "drag": 0, "mass": -5 } ] })",
                {"the key \"mass\" appears twice in the object at /components/1"}},
        BadText{"RepeatedKeyAfterANestedValue", R"({ "a": { "x": 1 }, "b": [1, { "y": 2, "y": 3 }] })",
                {"\"y\" appears twice in the object at /b/1"}},
        BadText{"OneLevelTooManyLists", Lists(257), {"nested more than 256 levels deep"}},
        BadText{"OneLevelTooManyObjects", Objects(257), {"nested more than 256 levels deep"}},
        // Deep enough to overflow the stack if anything recursed over it.
        BadText{"AHundredThousandLists", Lists(100000), {"nested more than 256 levels deep"}},
        BadText{"AHundredThousandUnclosedLists", std::string(100000, '['), {"nested more than 256 levels deep"}},
        BadText{"AMillionObjects", Objects(1000000), {"nested more than 256 levels deep"}},
        BadText{"NumberBeyondADouble", R"({ "x": 1e999 })", {"not valid JSON", "number overflow"}},
        BadText{"Empty", "", {"not valid JSON"}},
        BadText{"TextAfterTheValue", R"({ "a": 1 } { "b": 2 })", {"not valid JSON"}},
        BadText{"CutShort", R"({ "a": [1, 2)", {"not valid JSON"}}),
    [](const auto& info) { return std::string(info.param.name); });

// 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, so it keeps its value
// only if it is stored as unsigned. The key "name" also occurs at two depths, which is allowed.
TEST(DataText, ReadsWhatTheLibraryReadsInTheSameOrder) {
  const std::string text = R"({ "name": "Hero", "z": 1, "a": [1, -2, 3.5, 18446744073709551615, true, null, "s"],
                               "nested": { "b": {}, "a": [], "same": { "name": "inner" } }, "name2": "\u57ce" })";
  const Json ours = ParseDataText(text, "t.json");
  EXPECT_EQ(ours, Json::parse(text));
  EXPECT_EQ(ours.dump(), Json::parse(text).dump()) << "keys keep the file's order";
  EXPECT_TRUE(ours["a"][3].is_number_unsigned());
  EXPECT_TRUE(ours["a"][1].is_number_integer());
  EXPECT_TRUE(ours["a"][2].is_number_float());
}

// Repeats are tracked per object: "mass" occurs three times in the text but once in each object.
TEST(DataText, TheSameKeyInTwoObjectsIsNoRepeat) {
  EXPECT_NO_THROW(ParseDataText(R"({ "a": { "mass": 1 }, "b": { "mass": 2 }, "mass": 3 })", "t.json"));
}

// The limit is inclusive: 256 levels pass where 257 are refused above. A bare 7 has no levels at
// all and is still a valid document.
TEST(DataText, TwoHundredFiftySixLevelsAreRead) {
  EXPECT_NO_THROW(ParseDataText(Lists(256), "t.json"));
  EXPECT_NO_THROW(ParseDataText(Objects(256), "t.json"));
  EXPECT_NO_THROW(ParseDataText("7", "t.json"));
}

}  // namespace
