// The one check of unknown keys: its message, and readers of different kinds
// refusing a misspelt key through it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/math/AnimationCurve.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"

using namespace engine;
using namespace engine::reflect;

namespace {

// Covers both ways to call CheckKeys, with a plain file name and with a ReadContext. The messages
// are compared whole, so a change of wording or punctuation fails here.
TEST(UnknownKeys, OneMessageNamesTheFileTheKeyAndTheKeysThereAre) {
  const Json j = Json::parse(R"({ "layers": [], "ignoreColisions": [] })");
  try {
    // The last argument is the kind of thing being read. Empty, it gives "unknown key"; "state"
    // below gives "unknown state key".
    CheckKeys(j, Keys({"layers", "ignoreCollisions", "allowCollisions"}), "physics/layers.json", "");
    FAIL();
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "physics/layers.json: unknown key \"ignoreColisions\" (expected \"layers\", "
                           "\"ignoreCollisions\" or \"allowCollisions\")");
  }
  // With a context, the field is named as well as the file, ahead of the message.
  ReadContext c;
  c.file = "anim/Hero.controller.json";
  c.field = "layers[0]";
  try {
    CheckKeys(Json::parse(R"({ "name": "A", "loop": true })"), Keys({"name"}), c, "state");
    FAIL();
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "anim/Hero.controller.json: field \"layers[0]\": unknown state key \"loop\" (expected \"name\")");
  }
  // The accepted keys are listed here in the opposite order to the data, which makes no
  // difference.
  EXPECT_NO_THROW(CheckKeys(j, Keys({"ignoreColisions", "layers"}), c));
  // Two keys are joined by "or" alone; three, as above, take a comma first, and a single key
  // stands by itself.
  EXPECT_EQ(UnknownKeyMessage("x", Keys({"a", "b"})), "unknown key \"x\" (expected \"a\" or \"b\")");
}

// The reader is a function because each case reads into a different type. The message holds only
// what follows the file and field.
struct Misspelt {
  const char* what;
  const char* json;
  std::function<void(const Json&, ReadContext&)> read;
  const char* message;
};

class MisspeltKey : public ::testing::TestWithParam<Misspelt> {};

// Readers of values that once checked their keys each in their own way.
TEST_P(MisspeltKey, IsRefusedThroughTheOneCheck) {
  // The same context serves each case, so the expected prefix is fixed and the rest must match
  // exactly.
  ReadContext c;
  c.file = "templates/Car.json";
  c.field = "paint";
  try {
    GetParam().read(Json::parse(GetParam().json), c);
    FAIL() << "read without an error";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("templates/Car.json: field \"paint\": ") + GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, MisspeltKey,
    ::testing::Values(
        Misspelt{"Colour", R"({ "r": 1, "g": 0, "b": 0, "alpha": 1 })",
                 [](const Json& j, ReadContext& c) {
                   Color v;
                   Codec<Color>::Read(j, v, c);
                 },
                 R"(unknown colour key "alpha" (expected "r", "g", "b" or "a"))"},
        Misspelt{"Curve", R"({ "keys": [[0, 1]], "postwrap": "Loop" })",
                 [](const Json& j, ReadContext& c) {
                   // The stray key differs from "postWrap" only in the case of one letter, so keys
                   // are matched case-sensitively.
                   AnimationCurve v;
                   Codec<AnimationCurve>::Read(j, v, c);
                 },
                 R"(unknown key "postwrap" (expected "keys", "preWrap" or "postWrap"))"},
        Misspelt{"ComponentReference", R"({ "$component": { "object": "Body", "kind": "Rigidbody" } })",
                 [](const Json& j, ReadContext& c) {
                   // The stray key sits in the inner object, so the message names "$component" as
                   // the thing being read.
                   std::string type;
                   ComponentTarget(j, c, &type);
                 },
                 R"(unknown "$component" key "kind" (expected "object" or "type"))"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
