/*
 * Pins the exact JSON text the serializer writes and checks that the reader turns text back into
 * equal values or throws. The small enums and records here tell the library their stored names,
 * either through a Describe function or an enum declaration, and the tests then send them through
 * the typed route (Serialize, Deserialize) and the untyped one (DeserializeObject, then
 * FromBoxed). A table of values compares text byte for byte, so a change in spacing, member order
 * or number format fails there. The other tests cover what equal text cannot show: loosely written
 * input, errors, shared pointers, and keys or type names that are awkward to read.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/json/Serializer.h"

namespace ej = engine::json;

namespace json_test {

enum class Colour { Red = 0, Green = 1 };
// Initializing this constant is what declares the enum, before main starts the tests. Nothing
// reads the value itself, hence the attribute.
[[maybe_unused]] const bool colourDeclared =
    ej::DeclareEnum<Colour>("Game.Test.Colour", {{"Red", Colour::Red}, {"Green", Colour::Green}});

struct Base {
  // The default of 1 differs from the values the tests store (9, 4 and 2), so a base member
  // skipped by the writer or reader shows up.
  int BaseValue = 1;
  static void Describe(ej::Record<Base>& r) { r.Name("Game.Test.Base").Member("BaseValue", &Base::BaseValue); }
};

struct Derived : Base {
  std::string Title;
  std::vector<int> Numbers;
  Colour Tint = Colour::Red;
  static void Describe(ej::Record<Derived>& r) {
    // The order of this chain is the order in the text. Base comes last, so the record row expects
    // Title, Numbers, Tint and then BaseValue. The plus sign is how .NET names a nested type.
    r.Name("Game.Test.Outer+Derived")
        .Member("Title", &Derived::Title)
        .Member("Numbers", &Derived::Numbers)
        .Member("Tint", &Derived::Tint)
        .Base<Base>();
  }
};

// Link points to Point and Point holds a vector of Link, so one has to be named before it is
// complete. A shared_ptr member allows that.
struct Point;
struct Link {
  std::shared_ptr<Point> Target;
  float Width = 0;
  static void Describe(ej::Record<Link>& r) {
    // Stored names are independent of the C++ ones: Target is stored as Link and Width as
    // SpacerLineWidth. Renaming a field is harmless to stored text, changing these strings is not.
    r.Name("Game.Test.Link").Member("Link", &Link::Target).Member("SpacerLineWidth", &Link::Width);
  }
};
struct Point {
  std::string Name;
  std::vector<Link> Links;
  static void Describe(ej::Record<Point>& r) {
    r.Name("Game.Test.Point").Member("Name", &Point::Name).Member("RoadLinks", &Point::Links);
  }
};

// Puts both kinds of text-keyed map inside a record: plain strings in Tags, and shared records in
// Points, where real $id and $ref objects sit beside the keys.
struct Bag {
  std::map<std::string, std::string> Tags;
  std::map<std::string, std::shared_ptr<Point>> Points;
  static void Describe(ej::Record<Bag>& r) {
    r.Name("Game.Test.Bag").Member("Tags", &Bag::Tags).Member("Points", &Bag::Points);
  }
};

enum class Mood { Calm = 0, Angry = 1 };
// Kept by another declaration, as the data registry keeps its enum names.
std::vector<std::pair<std::string, Mood>> moodNames = {{"Calm", Mood::Calm}};
ENGINE_JSON_ENUM(Mood, "Game.Test.Mood", moodNames);

}  // namespace json_test

namespace {
using namespace json_test;

// write is a function rather than finished text, so serializing happens inside the running test
// and an exception fails one row instead of the building of the table.
struct TextCase {
  const char* what;
  std::function<std::string()> write;
  std::string expected;
};

class StoredText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StoredText, IsWrittenByteForByte) { EXPECT_EQ(GetParam().write(), GetParam().expected); }

// A type used as a generic argument carries this assembly-qualified name, while the same type at
// the top level is the bare System.Int32.
const char* kInt = "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// The digits depend on the type: 0.7f is written 0.7 as a float, but widened to double it becomes
// 0.699999988079071, fifteen digits. Whole values keep a fraction (1.0), and the very large and
// very small rows use an exponent with a sign and two digits, 1E+20 and 1.5E-07. Text outside
// ASCII is escaped as UTF-16 units in lower-case hex, so a character above U+FFFF takes two
// escapes.
INSTANTIATE_TEST_SUITE_P(
    Serializer, StoredText,
    ::testing::Values(
        TextCase{"int", [] { return ej::Serialize<std::int32_t>(3); }, R"({"$content":3,"$type":"System.Int32"})"},
        TextCase{"negative long", [] { return ej::Serialize<std::int64_t>(-637000000000000000); },
                 R"({"$content":-637000000000000000,"$type":"System.Int64"})"},
        TextCase{"float 1", [] { return ej::Serialize(1.0f); }, R"({"$content":1.0,"$type":"System.Single"})"},
        TextCase{"float 0.7", [] { return ej::Serialize(0.7f); }, R"({"$content":0.7,"$type":"System.Single"})"},
        TextCase{"float 0.1 + 0.2", [] { return ej::Serialize(0.1f + 0.2f); },
                 R"({"$content":0.3,"$type":"System.Single"})"},
        TextCase{"float widened", [] { return ej::Serialize(static_cast<double>(0.7f)); },
                 R"({"$content":0.699999988079071,"$type":"System.Double"})"},
        TextCase{"double 1", [] { return ej::Serialize(1.0); }, R"({"$content":1.0,"$type":"System.Double"})"},
        TextCase{"large", [] { return ej::Serialize(1e20); }, R"({"$content":1E+20,"$type":"System.Double"})"},
        TextCase{"small", [] { return ej::Serialize(1.5e-7f); }, R"({"$content":1.5E-07,"$type":"System.Single"})"},
        TextCase{"bool", [] { return ej::Serialize(true); }, R"({"$content":true,"$type":"System.Boolean"})"},
        TextCase{"escapes",
                 [] { return ej::Serialize(std::string("a\"b\\c\a\b\f\n\r\t") + std::string(1, '\0') + "\x01/"); },
                 "{\"$content\":\"a\\\"b\\\\c\\a\\b\\f\\n\\r\\t\\0\x01/\",\"$type\":\"System.String\"}"},
        TextCase{"chinese", [] { return ej::Serialize(std::string("完成")); },
                 R"({"$content":"\u5b8c\u6210","$type":"System.String"})"},
        TextCase{"above U+FFFF", [] { return ej::Serialize(std::string("\xF0\x9F\x98\x80")); },
                 R"({"$content":"\ud83d\ude00","$type":"System.String"})"},
        TextCase{"enum", [] { return ej::Serialize(Colour::Green); },
                 R"({"$content":"Green","$type":"Game.Test.Colour"})"},
        TextCase{"array",
                 [] {
                   // A vector stands for an array and gets the [] name; ej::List in the next row
                   // has the same kind of content under a List`1 name.
                   return ej::Serialize(std::vector<int>{2, 3});
                 },
                 R"({"$content":[2,3],"$type":"System.Int32[]"})"},
        TextCase{"list", [] { return ej::Serialize(ej::List<int>{1}); },
                 "{\"$content\":[1],\"$type\":\"System.Collections.Generic.List`1[[System.Int32, mscorlib, "
                 "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]\"}"},
        TextCase{"dictionary",
                 [] {
                   // JSON keys are strings, so the integer key 1 is written "1". The entries stay
                   // under $content, unlike those of the text map below.
                   return ej::Serialize(std::map<int, int>{{1, 2}, {5, 0}});
                 },
                 (std::string("{\"$content\":{\"1\":2,\"5\":0},\"$type\":\"System.Collections.Generic.Dictionary`2[[") +
                  kInt + "],[" + kInt + "]]\"}")},
        TextCase{"text map",
                 [] {
                   // With string keys the entries share one object with $type and there is no
                   // $content around them. An entry's key can therefore look like a tag, the case
                   // TagLikeKey tests.
                   return ej::Serialize(std::map<std::string, int>{{"a", 1}});
                 },
                 (std::string("{\"a\":1,\"$type\":\"System.Collections.Generic.Dictionary`2[[System.String, mscorlib, "
                              "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089],[") +
                  kInt + "]]\"}")},
        TextCase{"record",
                 [] {
                   Derived d;
                   d.Title = "T";
                   d.Numbers = {4};
                   d.Tint = Colour::Green;
                   d.BaseValue = 9;
                   return ej::Serialize(d);
                 },
                 R"({"Title":"T","Numbers":[4],"Tint":"Green","BaseValue":9,"$type":"Game.Test.Outer+Derived"})"}),
    [](const auto& info) {
      // Test names may hold letters, digits and underscores, so "float 0.7" becomes float_0_7.
      // Labels that differ in punctuation alone would collide, and duplicate names are refused.
      std::string n = info.param.what;
      // isalnum is undefined for negative values, which a plain char can have, hence the cast.
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(Serializer, EveryWrittenValueReadsBack) {
  // The explicit length carries the string past its embedded zero: six single bytes, then a
  // four-byte and a three-byte character, 13 in all. It has to follow any change to the literal.
  const std::string odd = std::string("x\a\0y\x01\x1f\xF0\x9F\x98\x80\xE5\xAE\x8C", 13);
  EXPECT_EQ(ej::Deserialize<std::string>(ej::Serialize(odd)), odd);
  // Both literals round to the same float, so the short text 0.7 loses nothing.
  EXPECT_EQ(ej::Deserialize<float>(ej::Serialize(0.699999988079071f)), 0.7f);
  // The fifteen written digits are about 4.5e-17 away from the real value. That is under half a
  // step between doubles at this size (about 5.6e-17), so reading rounds back to the same double.
  EXPECT_EQ(ej::Deserialize<double>(ej::Serialize(static_cast<double>(0.7f))), static_cast<double>(0.7f));
  // The magnitude of INT64_MIN does not fit a positive int64, so reading the digits first and
  // negating afterwards would overflow.
  EXPECT_EQ(ej::Deserialize<std::int64_t>(ej::Serialize<std::int64_t>(INT64_MIN)), INT64_MIN);
  EXPECT_EQ((ej::Deserialize<std::map<int, int>>(ej::Serialize(std::map<int, int>{{1, 2}}))),
            (std::map<int, int>{{1, 2}}));
  Derived d;
  d.Title = "完成";
  d.Numbers = {1, 2};
  d.BaseValue = 4;
  Derived back = ej::Deserialize<Derived>(ej::Serialize(d));
  EXPECT_EQ(back.Title, d.Title);
  EXPECT_EQ(back.Numbers, d.Numbers);
  EXPECT_EQ(back.BaseValue, 4);
}

TEST(Serializer, ReaderTakesMembersInAnyOrderAndEscapesInEitherCase) {
  // $type comes first here although the writer puts it last, and Unknown holds a nested value that
  // must be skipped whole. Tint is a number, so enums read by value as well as by name.
  Derived d = ej::Deserialize<Derived>(
      R"({ "$type" : "Game.Test.Outer+Derived", "BaseValue": 2, "Unknown": [1, {"a": null}],
           "Title": "\u5B8C\/\ud83d\ude00", "Tint": 1 })");
  EXPECT_EQ(d.BaseValue, 2);
  // The pair d83d de00 joins to 0x10000 + 0x3d * 0x400 + 0x200 = U+1F600, the four UTF-8 bytes
  // expected here.
  EXPECT_EQ(d.Title, "完/\xF0\x9F\x98\x80");
  EXPECT_EQ(d.Tint, Colour::Green);
}

TEST(Serializer, MalformedTextsAndMismatchesThrow) {
  // The message is compared too, which EXPECT_THROW cannot do. FAIL returns from the test rather
  // than throwing, so the catch does not hide it.
  try {
    ej::Parse("");
    FAIL();
  } catch (const ej::ParseError& e) {
    EXPECT_STREQ(e.what(), "No input");
  }
  // Among the faults are a trailing comma, a missing colon and text after a complete value. The
  // writer itself uses \a and \0, which JSON lacks, but \q belongs to neither set.
  for (const char* bad : {"{", "[1,]", "{\"a\" 1}", "\"open", "01x", "tru", "{\"a\":1}}", "\"\\q\""})
    EXPECT_THROW(ej::Parse(bad), ej::ParseError) << bad;
  EXPECT_THROW(ej::Parse(std::string(1000, '[')), ej::ParseError);
  // These texts parse, so the error comes from conversion: a string is not turned into a number,
  // and 3000000000 is above the int32 limit of 2147483647.
  EXPECT_THROW(ej::Deserialize<int>(R"({"$content":"3","$type":"System.String"})"), ej::ConversionError);
  EXPECT_THROW(ej::Deserialize<int>(R"({"$content":3000000000,"$type":"System.Int32"})"), ej::ConversionError);
  // The $type decides, not the keys: Title is a Derived member, yet a record tagged as Base is
  // refused.
  EXPECT_THROW(ej::Deserialize<Derived>(R"({"Title":"x","$type":"Game.Test.Base"})"), ej::ConversionError);
}

TEST(Serializer, UntaggedTextReadsAsNestedMapsAndLists) {
  ej::Boxed b = ej::DeserializeObject(R"({"Layout":[{"Type":"Stick","X":0.5}],"Count":2})");
  EXPECT_TRUE(b.type.empty());
  ASSERT_TRUE(b.content.isObject());
  const ej::Node* layout = b.content.Find("Layout");
  // ASSERT ends the test here, because the next line dereferences the pointer.
  ASSERT_TRUE(layout && layout->isArray());
  EXPECT_EQ(layout->items()[0].Find("Type")->asString(), "Stick");
  EXPECT_EQ(b.content.Find("Count")->asInteger(), 2);

  ej::Boxed five = ej::DeserializeObject(ej::Serialize(5));
  EXPECT_EQ(five.type, "System.Int32");
  EXPECT_EQ(five.content.asInteger(), 5);
  EXPECT_THROW(ej::DeserializeObject(R"({"$content":1,"$type":"No.Such.Type"})"), ej::ConversionError);
  EXPECT_TRUE(
      ej::TypeRegistry::Knows("System.Collections.Generic.Dictionary`2[[System.String, mscorlib, Version=2.0.0.0],"
                              "[System.Boolean, mscorlib, Version=2.0.0.0]]"));
}

// A links to B and B back to A: B is written inside A's link, the way back is a reference.
TEST(Serializer, SharedRecordsFormAGraphWithCycles) {
  auto a = std::make_shared<Point>();
  auto b = std::make_shared<Point>();
  auto lonely = std::make_shared<Point>();
  a->Name = "A";
  b->Name = "B";
  lonely->Name = "C";
  a->Links.push_back({b, 0.5f});
  b->Links.push_back({a, 1.0f});
  // b is first written inside a's link, so its own place in the list becomes a reference. lonely
  // is pointed to once and gets no $id.
  const std::vector<std::shared_ptr<Point>> all{a, b, lonely};
  const std::string text = ej::Serialize(all);
  EXPECT_EQ(text, R"({"$content":[{"$id":"0","Name":"A","RoadLinks":[{"Link":{"$id":"2","Name":"B","RoadLinks":[)"
                  R"({"Link":{"$ref":"0"},"SpacerLineWidth":1.0}]},"SpacerLineWidth":0.5}]},{"$ref":"2"},)"
                  R"({"Name":"C","RoadLinks":[]}],"$type":"Game.Test.Point[]"})");

  auto back = ej::Deserialize<std::vector<std::shared_ptr<Point>>>(text);
  ASSERT_EQ(back.size(), 3u);
  // The reference to 0 lies inside record 0, so the reader must know A by its id before A's
  // members are complete. Comparing pointers shows that one object is shared, where equal names
  // would not.
  EXPECT_EQ(back[0]->Links[0].Target, back[1]);
  EXPECT_EQ(back[1]->Links[0].Target, back[0]);
  EXPECT_EQ(back[1]->Links[0].Width, 1.0f);
  EXPECT_EQ(back[2]->Name, "C");
  // A reference to an id that was not defined is an error, not a null pointer.
  EXPECT_THROW(ej::Deserialize<std::shared_ptr<Point>>(R"({"$ref":"7"})"), ej::ConversionError);
  // The cycles would outlive the test otherwise.
  a->Links.clear();
  // One cut per graph is enough: when a no longer holds b, b goes with its last outside pointer
  // and releases a.
  back[0]->Links.clear();
}

// Keys that read like the serializer's own tags are entries like any other,
// at the top level and inside a record.
class TagLikeKey : public ::testing::TestWithParam<const char*> {};

TEST_P(TagLikeKey, SurvivesARoundTrip) {
  const std::map<std::string, std::string> m{{GetParam(), "abc"}, {"b", "1"}};
  const std::string text = ej::Serialize(m);
  EXPECT_EQ((ej::Deserialize<std::map<std::string, std::string>>(text)), m) << text;
  // The same text has to survive the untyped route, where the map type is known from $type instead
  // of the template argument.
  EXPECT_EQ((ej::FromBoxed<std::map<std::string, std::string>>(ej::DeserializeObject(text))), m) << text;

  Bag bag;
  bag.Tags = m;
  auto p = std::make_shared<Point>();
  p->Name = "P";
  // Storing p twice forces an id and a reference among the entries, so a real $ref object meets a
  // key of the same name.
  bag.Points = {{GetParam(), p}, {"same", p}};
  const std::string bagText = ej::Serialize(bag);
  const Bag back = ej::Deserialize<Bag>(bagText);
  EXPECT_EQ(back.Tags, m) << bagText;
  ASSERT_EQ(back.Points.size(), 2u) << bagText;
  ASSERT_TRUE(back.Points.at(GetParam())) << bagText;
  EXPECT_EQ(back.Points.at(GetParam())->Name, "P");
  EXPECT_EQ(back.Points.at(GetParam()), back.Points.at("same")) << bagText;
}

INSTANTIATE_TEST_SUITE_P(Serializer, TagLikeKey, ::testing::Values("$type", "$id", "$ref", "$content", "$values", "a"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n[0] == '$' ? "Dollar" + n.substr(1) : n;
                         });

TEST(Serializer, TheWrappedFormOfATextMapStillReads) {
  const std::string name = ej::Traits<std::map<std::string, int>>::Name();
  const std::map<std::string, int> expected{{"a", 1}, {"b", 2}};
  // The braced list needs a single element type, so the plain literal is wrapped in std::string to
  // match the two joined with +.
  for (const std::string& text :
       {R"({"$content":{"a":1,"b":2},"$type":")" + name + "\"}", R"({"a":1,"b":2,"$type":")" + name + "\"}",
        // Another writer's record number on a map is no entry.
        std::string(R"({"$id":"4","a":1,"b":2})")}) {
    EXPECT_EQ((ej::Deserialize<std::map<std::string, int>>(text)), expected) << text;
    // The third text names no type for DeserializeObject to go by, so it is checked through the
    // typed reader alone.
    if (text.find("$type") != std::string::npos) {
      EXPECT_EQ((ej::FromBoxed<std::map<std::string, int>>(ej::DeserializeObject(text))), expected) << text;
    }
  }
}

// moodNames keeps the added pair after this test, so a test that needs Angry to be nameless cannot
// rely on running later.
TEST(Serializer, AnEnumDeclaredFromAnotherListFollowsIt) {
  EXPECT_EQ(ej::Serialize(Mood::Calm), R"({"$content":"Calm","$type":"Game.Test.Mood"})");
  // The list is read when used, so names added after the declaration count.
  moodNames.emplace_back("Angry", Mood::Angry);
  EXPECT_EQ(ej::Serialize(Mood::Angry), R"({"$content":"Angry","$type":"Game.Test.Mood"})");
  EXPECT_EQ(ej::Deserialize<Mood>(R"({"$content":"Angry","$type":"Game.Test.Mood"})"), Mood::Angry);
  EXPECT_TRUE(ej::TypeRegistry::Knows("Game.Test.Mood"));
}

TEST(Serializer, TypeNamesNestedBeyondAnyRealTypeAreUnknown) {
  std::string arrays = "System.Int32";
  // The finished name is 12 + 2 * 50000 characters long. A lookup that recursed once per level
  // without a limit could run out of stack; two levels, checked below, must still work.
  for (int i = 0; i < 50000; ++i) arrays += "[]";
  EXPECT_FALSE(ej::TypeRegistry::Knows(arrays));
  EXPECT_TRUE(ej::TypeRegistry::Knows("System.Int32[][]"));
  std::string generic = "System.Int32";
  // Generic arguments nest inside brackets instead of trailing as suffixes, a second way for a
  // name to grow deep. Each turn adds 37 characters.
  for (int i = 0; i < 20000; ++i) generic = "System.Collections.Generic.List`1[[" + generic + "]]";
  EXPECT_FALSE(ej::TypeRegistry::Knows(generic));
  EXPECT_THROW(ej::DeserializeObject(R"({"$content":1,"$type":")" + arrays + "\"}"), ej::ConversionError);
}

}  // namespace
