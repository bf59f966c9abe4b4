// Object graphs as a road map stores them: long depth-first chains of shared
// records, references in either direction, and damaged graphs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/json/Serializer.h"

namespace ej = engine::json;

namespace graph_test {

struct Stop;
struct Leg {
  std::shared_ptr<Stop> Target;
  float Width = 1;
  static void Describe(ej::Record<Leg>& r) {
    r.Name("Game.Test.Leg").Member("Link", &Leg::Target).Member("SpacerLineWidth", &Leg::Width);
  }
};
struct Stop {
  std::string Name;
  std::vector<Leg> Legs;
  ej::Node Extra;
  static void Describe(ej::Record<Stop>& r) {
    r.Name("Game.Test.Stop").Member("Name", &Stop::Name).Member("RoadLinks", &Stop::Legs).Member("Extra", &Stop::Extra);
  }
};
struct Other {
  int X = 0;
  static void Describe(ej::Record<Other>& r) { r.Name("Game.Test.Other").Member("X", &Other::X); }
};
struct Mixed {
  std::vector<std::shared_ptr<Stop>> Stops;
  std::shared_ptr<Other> Odd;
  static void Describe(ej::Record<Mixed>& r) { r.Name("Game.Test.Mixed").Member("Stops", &Mixed::Stops).Member("Odd", &Mixed::Odd); }
};

using Stops = std::vector<std::shared_ptr<Stop>>;

// A chain's points one after another, unlinked so that freeing it never
// recurses down the chain.
void Unlink(std::shared_ptr<Stop> p) {
  while (p) {
    std::shared_ptr<Stop> next = p->Legs.empty() ? nullptr : p->Legs[0].Target;
    p->Legs.clear();
    p = next.get() == p.get() ? nullptr : next;
  }
}

// p0 -> p1 -> ... -> p(n-1) -> back to p0, as the writer must put it: every
// point written in full inside its predecessor's link, numbered depth first
// (point 2i, its link 2i+1), the first point carrying "$id" for the way back.
std::string ExpectedChain(int n) {
  std::string text = R"({"$content":[)";
  for (int i = 0; i < n; ++i) {
    text += i == 0 ? R"({"$id":"0","Name":"p0","RoadLinks":[{"Link":)" : R"({"Name":"p)" + std::to_string(i) +
                                                                           R"(","RoadLinks":[{"Link":)";
    if (i == n - 1) text += R"({"$ref":"0"})";
  }
  for (int i = 0; i < n; ++i) text += R"(,"SpacerLineWidth":1.0}],"Extra":null})";
  return text + R"(],"$type":"Game.Test.Stop[]"})";
}

Stops MakeChain(int n) {
  Stops all;
  for (int i = 0; i < n; ++i) {
    all.push_back(std::make_shared<Stop>());
    all.back()->Name = "p" + std::to_string(i);
  }
  for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)]->Legs.push_back({all[static_cast<size_t>((i + 1) % n)], 1});
  return all;
}

}  // namespace graph_test

namespace {
using namespace graph_test;

// 30,000 points nest 90,000 levels: far beyond what a recursive reader or
// writer survives under the sanitizers.
TEST(ObjectGraph, ALongChainIsWrittenAndReadWithTheSameNumbering) {
  constexpr int kPoints = 30000;
  Stops chain = MakeChain(kPoints);
  const Stops first{chain[0]};
  const std::string text = ej::Serialize(first);
  for (auto& p : chain) p->Legs.clear();
  EXPECT_EQ(text, ExpectedChain(kPoints));

  ej::Reader r;
  Stops back;
  ej::Traits<Stops>::Read(ej::Parse(text), back, r);
  ASSERT_EQ(back.size(), 1u);
  std::shared_ptr<Stop> p = back[0];
  int count = 0;
  while (count < kPoints && p) {
    EXPECT_EQ(p->Name, "p" + std::to_string(count)) << count;
    ASSERT_EQ(p->Legs.size(), 1u) << count;
    p = p->Legs[0].Target;
    ++count;
  }
  EXPECT_EQ(count, kPoints);
  EXPECT_EQ(p, back[0]);  // the last point links back to the first
  EXPECT_LT(r.peakDepth(), 4u);  // each point waits only for the one before it
  Unlink(back[0]);
}

TEST(ObjectGraph, IdAnywhereAndReferencesForwardOrBack) {
  // A forward reference, the record's "$id" last among its keys, and a record
  // that refers to itself.
  const std::string text =
      R"({"$content":[{"$ref":"5"},{"Name":"B","RoadLinks":[{"Link":{"$ref":"5"}},{"Link":{"$ref":"2"}}],"$id":"5"},)"
      R"({"RoadLinks":[{"Link":{"$ref":"2"}}],"Name":"C","$id":"2"}],"$type":"Game.Test.Stop[]"})";
  Stops back = ej::Deserialize<Stops>(text);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], back[1]);
  EXPECT_EQ(back[1]->Name, "B");
  EXPECT_EQ(back[1]->Legs[0].Target, back[1]);
  EXPECT_EQ(back[1]->Legs[1].Target, back[2]);
  EXPECT_EQ(back[2]->Legs[0].Target, back[2]);
  for (auto& p : back) p->Legs.clear();
}

struct BadGraph {
  const char* what;
  std::string text;
  std::string message;  // what the error says
};

class DamagedGraph : public ::testing::TestWithParam<BadGraph> {};

TEST_P(DamagedGraph, IsAClearError) {
  try {
    Mixed m = ej::Deserialize<Mixed>(GetParam().text);
    for (auto& p : m.Stops)
      if (p) p->Legs.clear();
    FAIL() << "read without an error";
  } catch (const ej::ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    ObjectGraph, DamagedGraph,
    ::testing::Values(
        BadGraph{"UnknownNumber", R"({"Stops":[{"Name":"A","RoadLinks":[{"Link":{"$ref":"7"}}]}]})",
                 R"(Game.Test.Mixed.Stops: Game.Test.Stop.RoadLinks: Game.Test.Leg.Link: "$ref": "7" names no record)"},
        // A leg is held by value: the way back to it cannot be formed.
        BadGraph{"CycleThroughAValue",
                 R"({"Stops":[{"Name":"A","RoadLinks":[{"$id":"1","Link":{"Name":"B","RoadLinks":[{"$ref":"1"}]}}]}]})",
                 R"(a "$ref" where a Game.Test.Leg is held by value)"},
        BadGraph{"ReferenceToAValue",
                 R"({"Stops":[{"Name":"A","RoadLinks":[{"$id":"1","Link":{"$ref":"1"}}]}]})",
                 R"("$ref": "1" names a Game.Test.Leg held by value)"},
        BadGraph{"IdRepeated", R"({"Stops":[{"$id":"1","Name":"A"},{"$id":"1","Name":"B"}]})",
                 R"("$id": "1" is given to two records)"},
        BadGraph{"IdNotAText", R"({"Stops":[{"$id":1,"Name":"A"}]})", R"("$id" must be a text)"},
        BadGraph{"ReferenceWithMore", R"({"Stops":[{"$id":"1"},{"$ref":"1","Name":"B"}]})",
                 R"(a "$ref" has nothing beside it)"},
        BadGraph{"SelfReference", R"({"Stops":[{"$id":"1","$ref":"1"}]})", R"(a "$ref" has nothing beside it)"},
        BadGraph{"AnotherType", R"({"Stops":[{"$id":"1","Name":"A"}],"Odd":{"$ref":"1"}})",
                 R"(Game.Test.Mixed.Odd: "$ref": "1" names a record of another type)"},
        BadGraph{"AnotherTypeForward", R"({"Odd":{"$ref":"1"},"Stops":[{"$id":"1","Name":"A"}]})",
                 R"(Game.Test.Mixed.Odd: "$ref": "1" names a record of another type)"}),
    [](const auto& info) { return std::string(info.param.what); });

// A million levels: the text reader, the writer, copies and the typed reader
// take them without recursion.
TEST(ObjectGraph, AMillionLevelsNestAnywhere) {
  constexpr size_t kLevels = 1000000;
  const std::string lists = std::string(kLevels, '[') + std::string(kLevels, ']');
  ej::Node tree = ej::Parse(lists);
  EXPECT_EQ(ej::Write(tree), lists);
  // Where a record expects a list of records, a list of lists is a mismatch.
  EXPECT_THROW(ej::FromNode<Stops>(tree), ej::ConversionError);
  // A plain member takes the whole depth as it stands (a copy of it).
  ej::Node doc = ej::Node::Object();
  doc.Add("Name", ej::Node::String("deep"));
  doc.Add("Extra", std::move(tree));
  const Stop s = ej::FromNode<Stop>(doc);
  EXPECT_EQ(s.Name, "deep");
  EXPECT_TRUE(s.Extra == *doc.Find("Extra"));
  EXPECT_THROW(ej::Parse(std::string(kLevels, '[')), ej::ParseError);
}

// A long chain whose last point names a record that does not exist: the error
// names where, and the points read so far are freed without recursion.
TEST(ObjectGraph, AFailedReadOfALongChainIsFreedSafely) {
  constexpr int kPoints = 30000;
  std::string text = R"({"Stops":[)";
  for (int i = 0; i < kPoints; ++i) text += R"({"Name":"p","RoadLinks":[{"Link":)";
  text += R"({"$ref":"99"})";
  for (int i = 0; i < kPoints; ++i) text += "}]}";
  text += "]}";
  try {
    (void)ej::Deserialize<Mixed>(text);
    FAIL();
  } catch (const ej::ConversionError& e) {
    const std::string msg = e.what();
    EXPECT_EQ(msg.rfind("Game.Test.Mixed.Stops: Game.Test.Stop.RoadLinks: ", 0), 0u) << msg.substr(0, 300);
    EXPECT_NE(msg.find("records further in"), std::string::npos) << msg.substr(0, 300);
    EXPECT_NE(msg.find(R"("$ref": "99" names no record)"), std::string::npos) << msg.substr(0, 300);
  }
}

// The same tree, but for doubles, which the writer gives 15 significant digits.
bool SameTree(const ej::Node& a, const ej::Node& b) {
  std::vector<std::pair<const ej::Node*, const ej::Node*>> open{{&a, &b}};
  while (!open.empty()) {
    auto [x, y] = open.back();
    open.pop_back();
    if (x->kind() != y->kind()) return false;
    if (x->kind() == ej::Node::Kind::Double) {
      if (std::fabs(x->asDouble() - y->asDouble()) > 1e-14 * std::fabs(x->asDouble())) return false;
    } else if (x->isArray()) {
      if (x->items().size() != y->items().size()) return false;
      for (size_t i = 0; i < x->items().size(); ++i) open.emplace_back(&x->items()[i], &y->items()[i]);
    } else if (x->isObject()) {
      if (x->members().size() != y->members().size()) return false;
      for (size_t i = 0; i < x->members().size(); ++i) {
        if (x->members()[i].first != y->members()[i].first) return false;
        open.emplace_back(&x->members()[i].second, &y->members()[i].second);
      }
    } else if (!(*x == *y)) {
      return false;
    }
  }
  return true;
}

// Every shipped data file reads and writes back unchanged through the text
// reader and writer (the order of keys, every number's kind and every text).
TEST(ObjectGraph, EveryShippedFileRoundTrips) {
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(BAYSIDE_DATA_DIR)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ej::Node tree = ej::Parse(text);
    const std::string written = ej::Write(tree);
    const ej::Node back = ej::Parse(written);
    EXPECT_TRUE(SameTree(back, tree)) << e.path();
    EXPECT_EQ(ej::Write(back), written) << e.path();
    ++files;
  }
  EXPECT_GT(files, 100);
}

}  // namespace
