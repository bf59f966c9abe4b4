/*
 * Checks the table between KeyCode values and their names in both directions, and that keypad keys
 * keep apart from the main keys they resemble, up to their use in desktop bindings.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/input/DesktopBindings.h"
#include "engine/input/KeyCode.h"

using namespace engine;

namespace {

// A key added to the enum without its name would read as "" and never bind.
TEST(KeyCode, EveryKeyHasOneNameThatReadsBackAsThatKey) {
  std::set<std::string_view> seen;
  // Value 0 is left out. The set catches a name used twice, since insert then reports false.
  for (int i = 1; i < KeyCount; ++i) {
    const auto key = static_cast<KeyCode>(i);
    const std::string_view name = KeyName(key);
    ASSERT_FALSE(name.empty()) << "key " << i;
    EXPECT_TRUE(seen.insert(name).second) << name << " names two keys";
    EXPECT_EQ(KeyFromName(name), key) << name;
  }
  EXPECT_EQ(KeyName(KeyCode::Count), "");
}

TEST(KeyCode, TheKeypadIsApartFromTheDigitRowAndReturn) {
  EXPECT_EQ(KeyFromName("Keypad7"), KeyCode::Keypad7);
  EXPECT_EQ(KeyFromName("keypadminus"), KeyCode::KeypadMinus);
  EXPECT_EQ(KeyFromName("7"), KeyCode::Alpha7);
  // "Enter" is a second name for Return, and case is ignored in lookups. An incomplete name such
  // as "Keypad" gives None, not the first key that starts with it.
  EXPECT_EQ(KeyFromName("Enter"), KeyCode::Return);
  EXPECT_NE(KeyCode::KeypadEnter, KeyCode::Return);
  EXPECT_EQ(KeyFromName("Keypad"), KeyCode::None);
}

TEST(KeyCode, DesktopBindingsTakeKeypadKeys) {
  const Json j =
      Json::parse(R"({ "axes": [ { "name": "Zoom", "positive": ["KeypadPlus"], "negative": ["KeypadMinus"] } ],
    "buttons": [ { "name": "Kill", "keys": ["KeypadMinus", "Keypad0"] } ] })");
  const DesktopBindings b = DesktopBindings::FromJson(j, "bindings.json");
  ASSERT_EQ(b.buttons().size(), 1u);
  EXPECT_EQ(b.buttons()[0].keys, (std::vector<KeyCode>{KeyCode::KeypadMinus, KeyCode::Keypad0}));
  EXPECT_EQ(b.axes()[0].positive, std::vector<KeyCode>{KeyCode::KeypadPlus});
}

}  // namespace
