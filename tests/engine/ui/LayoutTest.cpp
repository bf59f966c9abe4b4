/*
 * Checks how anchors, canvas scaling, layout groups and size fitters turn settings into final
 * screen rects. The tests share one pattern: build a small tree under the fixture's canvas, set
 * plain fields on the components, call Layout(), then compare screenRect() with numbers worked out
 * by hand. Field writes take effect at the next layout pass, so a test that changes a setting
 * halfway runs Layout() again before it looks. Screen coordinates have their origin at the lower
 * left, so "top" means a large y. Parameterized suites cover the anchor, scale and aspect cases.
 */
#include "UiTestSupport.h"
#include "engine/reflect/Codec.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "tests/testing/CaseName.h"

namespace uitest {
namespace {

// Uses EXPECT rather than ASSERT, so one failing case reports all four components. The tolerance
// of 0.01 absorbs float rounding in the anchor and scale arithmetic, and what names the case in
// the failure message.
void ExpectRect(const Rect& got, const Rect& want, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.width, want.width, 0.01f) << what;
  EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

// One anchor setup and the screen rect it must give. The size is added to the span between the
// anchors, so with stretched anchors it acts as a margin and may be negative.
struct AnchorCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pos, size, pivot;
  Rect screen;  // inside a 400 x 200 parent whose lower-left corner is at (100, 50)
};

// UiFixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class AnchorTest : public UiFixture, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchorTest, PlacesTheRectInItsParent) {
  const AnchorCase& c = GetParam();
  // Anchors and pivot at the lower-left corner make the position (100, 50) the parent's own
  // lower-left corner on screen, which the expected rects count from.
  RectTransform* parent = Make("Parent", nullptr, {0, 0}, {0, 0}, {100, 50}, {400, 200}, {0, 0});
  RectTransform* child = Make("Child", parent->transform(), c.anchorMin, c.anchorMax, c.pos, c.size, c.pivot);
  Layout();
  ExpectRect(child->screenRect(), c.screen, c.name);
  // The transform follows the layout: its world position is the pivot's screen position.
  const Vector2 pivotScreen = c.screen.min() + c.screen.size() * c.pivot;
  EXPECT_NEAR(child->transform()->position().x, pivotScreen.x, 0.01f) << c.name;
  EXPECT_NEAR(child->transform()->position().y, pivotScreen.y, 0.01f) << c.name;
}

// Worked example, "stretched with margins": the anchors span 400 x 200, the size (-20, -10) leaves
// 380 x 190, and centring that at (300, 150) puts the corner at (110, 55). For "top right corner"
// the anchor is (500, 250), the offset puts the pivot at (490, 240), and a pivot of (1, 1) takes
// off the full 50 x 30 to give (440, 210). Test names may hold only letters, digits and
// underscores, so cases are numbered and the readable name goes into the failure message.
INSTANTIATE_TEST_SUITE_P(
    Anchors, AnchorTest,
    ::testing::Values(
        AnchorCase{"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {0.5f, 0.5f}, {250, 130, 100, 40}},
        AnchorCase{
            "offset centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}, {0.5f, 0.5f}, {260, 110, 100, 40}},
        AnchorCase{"top right corner, pivot there", {1, 1}, {1, 1}, {-10, -10}, {50, 30}, {1, 1}, {440, 210, 50, 30}},
        AnchorCase{"bottom left, pivot centre", {0, 0}, {0, 0}, {0, 0}, {20, 20}, {0.5f, 0.5f}, {90, 40, 20, 20}},
        AnchorCase{"stretched with margins", {0, 0}, {1, 1}, {0, 0}, {-20, -10}, {0.5f, 0.5f}, {110, 55, 380, 190}},
        AnchorCase{"stretched across the top band", {0, 1}, {1, 1}, {0, -5}, {0, 30}, {0.5f, 1}, {100, 215, 400, 30}},
        AnchorCase{"right half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {300, 50, 200, 200}}),
    [](const auto& i) { return "Case" + std::to_string(i.index); });

TEST_F(UiFixture, WritingTheTransformMovesTheElementAndReparentingKeepsWhatWasAsked) {
  // Anchored to the canvas's lower-left corner, so the anchored position and the screen position
  // of the pivot are the same numbers here.
  RectTransform* a = Make("A", nullptr, {0, 0}, {0, 0}, {200, 200}, {100, 100});
  // The anchor is the canvas's top right (1280, 720), so the centre lands at (980, 520) and the
  // lower-left corner at (880, 420). That corner is the origin for children anchored at (0, 0).
  RectTransform* b = Make("B", nullptr, {1, 1}, {1, 1}, {-300, -200}, {200, 200});
  Layout();
  // A screen mark placed by its world position.
  a->transform()->SetPosition({500, 400, 0});
  Layout();
  EXPECT_NEAR(a->screenPosition().x, 500, 0.01f);
  EXPECT_NEAR(a->anchoredPosition.x, 500, 0.01f);
  EXPECT_NEAR(a->anchoredPosition.y, 400, 0.01f);

  // Keeping the screen place: the anchored position is recomputed in the new parent.
  a->SetParent(b->transform(), true);
  Layout();
  EXPECT_NEAR(a->screenPosition().x, 500, 0.01f);
  EXPECT_NEAR(a->screenPosition().y, 400, 0.01f);
  // Keeping the layout: the same anchored position, now relative to the new parent.
  RectTransform* c = Make("C", nullptr, {0, 0}, {0, 0}, {10, 10}, {20, 20});
  Layout();
  // Without keeping the screen place, (10, 10) is read against B's corner, and the pivot moves to
  // x = 890.
  c->SetParent(b->transform(), false);
  Layout();
  EXPECT_EQ(c->anchoredPosition, Vector2(10, 10));
  EXPECT_NEAR(c->screenPosition().x, b->screenRect().x + 10, 0.01f);
}

TEST_F(UiFixture, AnAnchoredPositionSetAfterATransformWriteWinsAtOnceAndAfterLayout) {
  RectTransform* knob = Make("Knob", nullptr, {0, 0}, {0, 0}, {200, 200}, {50, 50});
  Layout();
  // Dragged by its transform, then put back by its anchored position.
  knob->transform()->SetPosition({520, 300, 0});
  // The setter is used instead of the plain field because it must do two things at once: move the
  // transform before any layout, and cancel the pending transform write to (520, 300) so that the
  // next pass does not apply it.
  knob->SetAnchoredPosition({200, 200});
  EXPECT_NEAR(knob->transform()->position().x, 200, 0.01f) << "the transform follows at once";
  Layout();
  EXPECT_EQ(knob->anchoredPosition, Vector2(200, 200)) << "the earlier write is not added on the next pass";
  EXPECT_NEAR(knob->screenPosition().x, 200, 0.01f);
  EXPECT_NEAR(knob->screenPosition().y, 200, 0.01f);
  // Guards against the opposite mistake, where the setter would leave the element deaf to
  // transform writes from then on.
  knob->transform()->SetPosition({260, 200, 0});
  Layout();
  EXPECT_NEAR(knob->anchoredPosition.x, 260, 0.01f) << "later writes still move it";
}

TEST_F(UiFixture, RotatedElementIsHitOnlyInsideItsTurnedRect) {
  // Lies flat at first: 200 wide and 20 high around the screen centre. After the quarter turn it
  // reaches 100 up and down but only 10 to each side.
  RectTransform* bar = Box("Bar", nullptr, {0, 0}, {200, 20});
  bar->transform()->SetLocalEulerAngles({0, 0, 90});
  Layout();
  const Rect r = bar->screenRect();
  EXPECT_NEAR(r.width, 20, 0.01f);
  EXPECT_NEAR(r.height, 200, 0.01f);
  std::vector<RaycastResult> hits;
  // 90 above the centre is inside the turned bar and would be outside the flat one. The next
  // probe, 90 to the right, is the reverse.
  EventSystem::current().RaycastAll(Centre() + Vector2(0, 90), hits);
  EXPECT_EQ(hits.size(), 1u);
  // The same vector is passed again, and the empty result expected below also shows that hits of
  // an earlier call do not linger in it.
  EventSystem::current().RaycastAll(Centre() + Vector2(90, 0), hits);
  EXPECT_TRUE(hits.empty()) << "outside the turned bar, though inside its unturned rect";
  bar->transform()->SetLocalScale({0, 0, 1});
  Layout();
  EventSystem::current().RaycastAll(Centre(), hits);
  EXPECT_TRUE(hits.empty()) << "a collapsed element covers nothing";
}

// A screen size, the rule for matching it to the reference resolution, and the scale factor
// expected from them. The match value weighs width (0) against height (1).
struct ScaleCase {
  ScreenMatchMode mode;
  float match;
  float width, height, expected;
};
class ScalerTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScalerTest, ScalesAgainstTheReferenceResolution) {
  // ComputeScale is called on a bare scaler, without a canvas or a runtime, so this suite needs no
  // UiFixture.
  CanvasScaler s;
  s.screenMatchMode = GetParam().mode;
  s.matchWidthOrHeight = GetParam().match;
  EXPECT_NEAR(s.ComputeScale(GetParam().width, GetParam().height, 96), GetParam().expected, 1e-4f);
}

// Against 1920 x 1080, a screen of 1280 x 720 matched by width gives 1280 / 1920 = 2/3. For 960 x
// 1080 the ratios are 0.5 and 1, whose geometric mean is the square root of 0.5. For 1920 x 540
// they are 1 and 0.5: Expand takes the smaller, so the whole reference area fits, and Shrink takes
// the larger.
INSTANTIATE_TEST_SUITE_P(Scaler, ScalerTest,
                         ::testing::Values(ScaleCase{ScreenMatchMode::MatchWidthOrHeight, 0, 1280, 720, 2.f / 3},
                                           ScaleCase{ScreenMatchMode::MatchWidthOrHeight, 1, 1280, 1080, 1},
                                           // Halving one side and keeping the other meet at the geometric mean.
                                           ScaleCase{ScreenMatchMode::MatchWidthOrHeight, 0.5f, 960, 1080, 0.70710678f},
                                           ScaleCase{ScreenMatchMode::Expand, 0, 1920, 540, 0.5f},
                                           ScaleCase{ScreenMatchMode::Shrink, 0, 1920, 540, 1}),
                         [](const auto& info) {
                           // The numbers are part of the name because several cases share a mode,
                           // and two tests of a suite may not have the same name.
                           return testing_support::CaseName(engine::reflect::EnumName(info.param.mode),
                                                            info.param.match, info.param.width, info.param.height);
                         });

TEST_F(UiFixture, ScaledCanvasLaysOutInReferenceUnits) {
  canvasObject->AddComponent<CanvasScaler>();  // 1920 x 1080 reference, match width
  // Offset from the top right by half its own size, so it sits flush in the corner. In pixels its
  // 192 x 108 units become 128 x 72.
  RectTransform* corner = Make("Corner", nullptr, {1, 1}, {1, 1}, {-96, -54}, {192, 108});
  Layout();
  EXPECT_NEAR(canvas->scaleFactor(), 2.f / 3, 1e-5f);
  // cachedRect is in canvas units relative to the pivot, so the 1920 x 1080 canvas starts at minus
  // half its size, while screenRect below is in pixels.
  ExpectRect(canvasObject->GetComponent<RectTransform>()->cachedRect(), {-960, -540, 1920, 1080});
  ExpectRect(corner->screenRect(), {1280 - 128, 720 - 72, 128, 72});
}

// Layout groups.

class LayoutGroupTest : public UiFixture {
 protected:
  RectTransform* group = nullptr;
  std::vector<RectTransform*> kids;
  // Builds a group of type G with its lower-left corner at the screen origin, so expected child
  // rects can be read as positions inside the group. The children start centred with childSize,
  // and the group places them at the next Layout(). The caller sets the group's options after this
  // returns.
  template <class G>
  G* Group(Vector2 size, int children, Vector2 childSize = {50, 20}) {
    group = Make("Group", nullptr, {0, 0}, {0, 0}, {0, 0}, size, {0, 0});
    auto* g = group->gameObject()->AddComponent<G>();
    for (int i = 0; i < children; ++i)
      kids.push_back(
          Make("Item" + std::to_string(i), group->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, childSize));
    return g;
  }
  // The index follows creation order, which stays the same when the group arranges its children in
  // reverse.
  Rect At(int i) const { return kids[i]->screenRect(); }
};

TEST_F(LayoutGroupTest, HorizontalGroupSharesTheWidthItControls) {
  auto* g = Group<HorizontalLayoutGroup>({320, 40}, 3);
  g->padding = {10, 10, 5, 5};
  g->spacing = 5;
  g->childControlWidth = g->childControlHeight = true;
  Layout();
  // (320 - 20 padding - 10 spacing) / 3 = 96.67 each, the height filled.
  for (int i = 0; i < 3; ++i) ExpectRect(At(i), {10 + i * (96.6667f + 5), 5, 96.6667f, 30}, "expanded child");

  // Two children now share the width: (320 - 20 - 5) / 2 = 147.5 each, so the third one starts at
  // 162.5.
  kids[1]->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  Layout();
  EXPECT_NEAR(At(2).x, 10 + 147.5f + 5, 0.01f) << "an ignored child leaves its place";
}

TEST_F(LayoutGroupTest, VerticalGroupStacksPreferredHeightsFromTheTopAndAligns) {
  auto* g = Group<VerticalLayoutGroup>({200, 300}, 2);
  g->childControlHeight = true;
  // With expansion off, the spare height stays empty, and the alignment decides where the stack of
  // 40 + 10 + 60 = 110 goes.
  g->childForceExpandHeight = false;
  g->childForceExpandWidth = false;
  g->spacing = 10;
  g->childAlignment = TextAnchor::UpperCenter;
  auto* e0 = kids[0]->gameObject()->AddComponent<LayoutElement>();
  e0->preferredHeight = 40;
  auto* e1 = kids[1]->gameObject()->AddComponent<LayoutElement>();
  e1->preferredHeight = 60;
  Layout();
  // From the top (y = 300) down; widths keep 50 and sit centred.
  ExpectRect(At(0), {75, 260, 50, 40}, "first");
  // The first child takes y from 260 to 300, the gap goes down to 250, and the second fills 190 to
  // 250. Centring puts x at (200 - 50) / 2 = 75.
  ExpectRect(At(1), {75, 190, 50, 60}, "second");
  g->childAlignment = TextAnchor::LowerRight;
  Layout();
  ExpectRect(At(1), {150, 0, 50, 60}, "aligned to the lower right");
  // Only the order along the stack flips. The stack stays at the lower right, so the first child
  // now rests on the bottom edge.
  g->reverseArrangement = true;
  Layout();
  ExpectRect(At(0), {150, 0, 50, 40}, "reversed: the first child last");
}

TEST_F(LayoutGroupTest, GridFillsRowsFromItsStartCorner) {
  auto* g = Group<GridLayoutGroup>({300, 300}, 5);
  g->cellSize = {50, 40};
  g->spacing = {10, 5};
  // Two fixed columns put five children in three rows, the last one half full. Rows step down by
  // 40 + 5, so their lower edges are at 260, 215 and 170.
  g->constraint = GridConstraint::FixedColumnCount;
  g->constraintCount = 2;
  Layout();
  ExpectRect(At(0), {0, 260, 50, 40}, "upper left");
  ExpectRect(At(1), {60, 260, 50, 40}, "second column");
  ExpectRect(At(4), {0, 170, 50, 40}, "third row");
  g->startCorner = GridCorner::LowerRight;
  Layout();
  // The block of cells stays aligned to the upper left; within it the order starts lower right.
  ExpectRect(At(0), {60, 170, 50, 40}, "from the lower right");
  EXPECT_NEAR(g->CalculateSize(group, Axis::Vertical).preferred, 3 * 40 + 2 * 5, 0.01f);
  g->constraint = GridConstraint::Flexible;
  // Each column needs 50 plus a gap of 10, except that the last has no gap: (300 + 10) / 60 gives
  // 5 whole columns, and (115 + 10) / 60 gives 2, hence 3 rows.
  EXPECT_EQ(g->GridSize(5, {300, 300}), Vector2Int(5, 1)) << "as many columns as fit";
  EXPECT_EQ(g->GridSize(5, {115, 300}), Vector2Int(2, 3));
}

// A scroll list's content: rows stacked from the top, the content as tall as
// its rows (growing and shrinking with them), its width left to its anchors.
TEST_F(LayoutGroupTest, PreferredSizeFitterGrowsAScrollListWithItsRows) {
  auto* g = Group<VerticalLayoutGroup>({200, 100}, 3);
  // Group() pins the rect to the lower left. Moving anchors and pivot to the top left makes a
  // change of height move the bottom edge and leave the top in place.
  group->anchorMin = {0, 1};
  group->anchorMax = {0, 1};
  group->pivot = {0, 1};
  group->anchoredPosition = {0, 0};
  g->childControlHeight = true;
  g->childForceExpandHeight = false;
  g->padding = {0, 0, 5, 5};
  g->spacing = 10;
  for (auto* k : kids) k->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 40;
  auto* fit = group->gameObject()->AddComponent<ContentSizeFitter>();
  fit->verticalFit = FitMode::PreferredSize;
  Layout();
  // 3 rows of 40, 2 gaps of 10 and 5 + 5 padding, hanging from the screen's top (720).
  ExpectRect(group->screenRect(), {0, 720 - 150, 200, 150}, "three rows");
  ExpectRect(At(2), {0, 720 - 145, 50, 40}, "the last row inside the content");
  kids.push_back(Make("Item3", group->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20}));
  kids.back()->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 40;
  Layout();
  EXPECT_NEAR(group->screenRect().height, 200, 0.01f) << "a row added";
  // An inactive row drops out together with its gap: 200 - 40 - 10 = 150.
  kids[0]->gameObject()->SetActive(false);
  Layout();
  EXPECT_NEAR(group->screenRect().height, 150, 0.01f) << "a row hidden";
  // Three rows are active here, so two gaps of 10 and the padding of 10 remain, 30 in all.
  fit->verticalFit = FitMode::MinSize;
  Layout();
  EXPECT_NEAR(group->screenRect().height, 10 + 20, 0.01f) << "rows without a minimum: only padding and gaps";
  EXPECT_NEAR(group->screenRect().width, 200, 0.01f) << "the unconstrained axis keeps its size";
}

TEST_F(LayoutGroupTest, TextChildrenGiveTheirPreferredWidth) {
  // Starts without children, since the only child is a label whose size must come from its text.
  auto* g = Group<HorizontalLayoutGroup>({600, 40}, 0);
  g->childControlWidth = true;
  g->childForceExpandWidth = false;
  RectTransform* label = Make("Label", group->transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10});
  auto* text = label->gameObject()->AddComponent<Text>();
  text->fontSize = 20;
  text->text = "Score 1234";
  Layout();
  // The label was made 10 wide, so a width above 60 shows that the group replaced it with the
  // measured one.
  EXPECT_GT(label->screenRect().width, 60);
  EXPECT_NEAR(label->screenRect().width, text->preferredWidth(), 0.01f);
  // The measure is kept between frames, so each change must reach the next layout.
  const float first = label->screenRect().width;
  text->text = "Score 1234567";
  Layout();
  EXPECT_GT(label->screenRect().width, first + 10) << "a longer text";
  const float longer = label->screenRect().width;
  text->fontSize = 30;
  Layout();
  // Going from size 20 to 30 should widen the text by about half. The factor 1.3 leaves room for
  // glyph rounding.
  EXPECT_GT(label->screenRect().width, longer * 1.3f) << "a bigger size";
  const float bigger = label->screenRect().width;
  text->font = "Latin";
  Layout();
  EXPECT_NE(label->screenRect().width, bigger) << "another font measures its own glyphs";
  // Read before the rect is narrowed, because the preferred height depends on the current width.
  const float oneLine = text->preferredHeight();
  label->sizeDelta.x = 60;
  // While the group controls the width it would overwrite the 60 set above, and the text would
  // stay on one line.
  g->childControlWidth = false;
  Layout();
  EXPECT_GT(text->preferredHeight(), oneLine * 1.5f) << "a narrower rect wraps to more lines";
}

struct FitCase {
  AspectMode mode;
  Vector2 size;
};
class FitterTest : public UiFixture, public ::testing::WithParamInterface<FitCase> {};

// With a ratio of 1 in a 400 x 200 parent, the largest square that fits has a side of 200 and the
// smallest that covers it a side of 400. None leaves the element at its own 100 x 100.
TEST_P(FitterTest, KeepsTheRatio) {
  RectTransform* parent = Make("Parent", nullptr, {0, 0}, {0, 0}, {0, 0}, {400, 200}, {0, 0});
  RectTransform* r = Make("Fitted", parent->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  auto* f = r->gameObject()->AddComponent<AspectRatioFitter>();
  f->aspectMode = GetParam().mode;
  f->aspectRatio = 1;
  Layout();
  EXPECT_NEAR(r->screenRect().width, GetParam().size.x, 0.01f);
  EXPECT_NEAR(r->screenRect().height, GetParam().size.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Fitter, FitterTest,
                         ::testing::Values(FitCase{AspectMode::FitInParent, {200, 200}},
                                           FitCase{AspectMode::EnvelopeParent, {400, 400}},
                                           FitCase{AspectMode::None, {100, 100}}),
                         [](const auto& info) {
                           return testing_support::CaseName(engine::reflect::EnumName(info.param.mode));
                         });

}  // namespace
}  // namespace uitest
