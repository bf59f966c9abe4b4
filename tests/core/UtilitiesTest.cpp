// The shared geometry, tree-copy, layer, sorted-range and colour utilities.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/ColorHelper.h"
#include "core/ExtensionMethods.h"
#include "core/FastMath.h"
#include "core/SortedListExtensions.h"
#include "engine/math/Quaternions.h"
#include "engine/runtime/Runtime.h"

namespace {

using engine::Vector3;
using Game::Tools::FastMath;

// Two segments, a1-a2 and b1-b2, with the expected answer and crossing point. For a miss, "at" is
// the origin, because the function is expected to write zero then.
struct SegmentCase {
  const char* name;
  Vector3 a1, a2, b1, b2;
  bool crosses;
  Vector3 at;
};

class SegmentCrossing : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentCrossing, EndsCountAndParallelsNeverCross) {
  const SegmentCase& c = GetParam();
  // Starts at a point that no case expects, so a miss that left the output untouched would fail
  // the comparison with (0, 0, 0).
  Vector3 hit(9, 9, 9);
  EXPECT_EQ(FastMath::Intersects(c.a1, c.a2, c.b1, c.b2, hit), c.crosses);
  EXPECT_NEAR(hit.x, c.at.x, 1e-6f);
  EXPECT_NEAR(hit.y, c.at.y, 1e-6f);
}

// The diagonals y = x and y = 1 - x meet at (0.5, 0.5). ShortOfEachOther uses the same two lines
// but ends the first segment at 0.4, so only the lines cross, not the segments. The collinear pair
// overlaps from x = 1 to x = 2 and still counts as a miss, as it has no single crossing point.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentCrossing,
    ::testing::Values(
        SegmentCase{"Diagonals", {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, true, {0.5f, 0.5f, 0}},
        SegmentCase{"TouchingAtAnEnd", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, {1, 0, 0}},
        SegmentCase{"StartingOnTheOther", {0.5f, 0, 0}, {0.5f, 1, 0}, {0, 0, 0}, {1, 0, 0}, true, {0.5f, 0, 0}},
        SegmentCase{"Collinear", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, {0, 0, 0}},
        SegmentCase{"Parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, {0, 0, 0}},
        SegmentCase{"ShortOfEachOther", {0, 0, 0}, {0.4f, 0.4f, 0}, {0, 1, 0}, {1, 0, 0}, false, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
  const char* name;
  Vector3 end;
  Vector3 expected;
};

// Each case draws a line from the rectangle's centre (1, 0.5) to an end point and names where it
// leaves the rectangle.
class EdgeCrossing : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeCrossing, FromTheCentreOutTheRightEdgeIsTriedFirst) {
  const engine::Rect rect{0, 0, 2, 1};  // x 0..2, y 0..1
  const Vector3 p = FastMath::LineIntersectionRect({1, 0.5f, 0}, GetParam().end, rect);
  EXPECT_NEAR(p.x, GetParam().expected.x, 1e-5f);
  EXPECT_NEAR(p.y, GetParam().expected.y, 1e-5f);
}

// Towards (4, 1.25) the slope is 0.25, so the line meets x = 2 at y = 0.5 + 0.25 = 0.75. Towards
// (2, 2) the slope is 1.5, so it reaches y = 1 already at x = 1 + 0.5 / 1.5 = 1.3333. An end
// inside the rectangle crosses no edge and gives the zero vector, which here is also a corner of
// the rectangle.
INSTANTIATE_TEST_SUITE_P(Cases, EdgeCrossing,
                         ::testing::Values(EdgeCase{"BeyondTheRight", {3, 0.5f, 0}, {2, 0.5f, 0}},
                                           EdgeCase{"PastTheCornerThroughTheRight", {4, 1.25f, 0}, {2, 0.75f, 0}},
                                           EdgeCase{"PastTheCornerThroughTheTop", {2, 2, 0}, {1.333333f, 1, 0}},
                                           EdgeCase{"BeyondTheLeft", {-1, 0.5f, 0}, {0, 0.5f, 0}},
                                           EdgeCase{"BeyondTheBottom", {1, -3, 0}, {1, 0, 0}},
                                           EdgeCase{"Inside", {1.5f, 0.6f, 0}, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FastMathTest, TheBorderIsInsideAndLengthsKeepTheDirection) {
  const engine::Rect rect{0, 0, 1, 1};
  // The z of 5 plays no part: only x and y decide, and points exactly on the border count as
  // inside.
  EXPECT_TRUE(FastMath::PointInRect({1, 0, 5}, rect));
  EXPECT_TRUE(FastMath::PointInRect({0, 1, 0}, rect));
  EXPECT_FALSE(FastMath::PointInRect({1.0001f, 0.5f, 0}, rect));
  // (3, 4) has length 5, so a length of 10 doubles both parts. A zero vector has no direction to
  // keep and stays zero whatever length is asked for.
  const Vector3 v = FastMath::SetVectorLength({3, 4, 0}, 10);
  EXPECT_NEAR(v.x, 6, 1e-5f);
  EXPECT_NEAR(v.y, 8, 1e-5f);
  EXPECT_EQ(FastMath::SetVectorLength({0, 0, 0}, 3), Vector3(0, 0, 0));
}

TEST(ExtensionMethodsTest, LayersCountModuloThirtyTwo) {
  // Layer 33 wraps to bit 1, which is set in the mask; layer 32 wraps to bit 0, which is not.
  EXPECT_TRUE(ExtensionMethods::LayerInMask(1u << 1, 33));
  EXPECT_FALSE(ExtensionMethods::LayerInMask(1u << 1, 32));
  EXPECT_TRUE(ExtensionMethods::LayerInMask(1u << 31, 31));
}

TEST(ExtensionMethodsTest, CopyTransformsPairsByIndexOnlyWhenNamesAgreeElseByName) {
  engine::Runtime rt;
  engine::World& w = rt.world();
  engine::SceneObject* from = w.CreateObject("From");
  engine::SceneObject* fromWheel = w.CreateObject("Wheel", from->transform());
  engine::SceneObject* fromDoor = w.CreateObject("Door", from->transform());
  // The target has no child of this name, so the copy must pass over it without failing or adding
  // one.
  engine::SceneObject* fromLost = w.CreateObject("Spoiler", from->transform());
  from->transform()->SetLocalPosition({1, 2, 3});
  fromWheel->transform()->SetLocalPosition({4, 0, 0});
  fromDoor->transform()->SetLocalRotation(engine::math::Euler({0, 90, 0}));
  fromLost->transform()->SetLocalScale({7, 7, 7});

  engine::SceneObject* to = w.CreateObject("To");
  engine::SceneObject* toDoor = w.CreateObject("Door", to->transform());  // index 0 holds another name
  engine::SceneObject* toWheel = w.CreateObject("Wheel", to->transform());
  Utils::CopyTransforms(from->transform(), to->transform());
  EXPECT_EQ(to->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(toWheel->transform()->localPosition(), Vector3(4, 0, 0)) << "found by name";
  EXPECT_EQ(toDoor->transform()->localPosition(), Vector3(0, 0, 0)) << "not paired with the wheel at its index";
  // Rotations are compared by the angle between them, which tolerates rounding in the quaternion
  // parts.
  EXPECT_LT(engine::math::Angle(toDoor->transform()->localRotation(), fromDoor->transform()->localRotation()), 1e-3f);

  ExtensionMethods::DestroyChildrens(to->transform());
  // The count is read without stepping a frame, so the children must be detached by the time the
  // call returns.
  EXPECT_EQ(to->transform()->childCount(), 0);
  EXPECT_EQ(ExtensionMethods::MyGetComponent<engine::Behaviour>(nullptr), nullptr);
}

TEST(SortedListExtensionsTest, SearchAndRange) {
  using Qelvar::DefaultExtensions::SortedListExtensions;
  // A found key gives its position. A missing one gives the complement of the position where it
  // would be inserted: 4 belongs before index 2, hence ~2 = -3, and 9 belongs after all four keys,
  // hence ~4 = -5. A negative result therefore always means "not found".
  const std::map<int, std::string> list{{1, "a"}, {3, "b"}, {5, "c"}, {7, "d"}};
  EXPECT_EQ(SortedListExtensions::BinarySearch(list, 5), 2);
  EXPECT_EQ(SortedListExtensions::BinarySearch(list, 4), ~2);
  EXPECT_EQ(SortedListExtensions::BinarySearch(list, 9), ~4);
  // Both bounds are inclusive and neither needs to be a key: 2 to 5 takes in 5 itself, and 3 to 6
  // takes in 3.
  EXPECT_EQ(SortedListExtensions::GetKeyRangeBetween(list, 2, 5), (std::vector<int>{3, 5}));
  EXPECT_EQ(SortedListExtensions::GetKeyRangeBetween(list, 3, 6), (std::vector<int>{3, 5}));
  EXPECT_EQ(SortedListExtensions::GetKeyRangeBetween(list, 8, 9), (std::vector<int>{}));
}

TEST(ColorHelperTest, HtmlColoursAndNamesElseTransparentBlack) {
  EXPECT_EQ(ColorHelper::ConvertColor("#FF0000"), engine::Color(1, 0, 0, 1));
  // The last two of eight digits are the alpha, 0x80 = 128 of 255; with six digits the alpha is 1.
  // Upper and lower case digits are both accepted.
  EXPECT_EQ(ColorHelper::ConvertColor("#00ff0080"), engine::Color(0, 1, 0, 128 / 255.0f));
  EXPECT_EQ(ColorHelper::ConvertColor("Yellow"), engine::Color(1, 1, 0, 1));
  // A wrong digit count, a digit that is not hexadecimal and an unknown name all end in the same
  // transparent black, so a caller cannot tell them apart by the result.
  EXPECT_EQ(ColorHelper::ConvertColor("#12345"), engine::Color(0, 0, 0, 0));
  EXPECT_EQ(ColorHelper::ConvertColor("#GG0000"), engine::Color(0, 0, 0, 0));
  EXPECT_EQ(ColorHelper::ConvertColor("nope"), engine::Color(0, 0, 0, 0));
}

}  // namespace
