/*
 * Checks what the UI hands to the renderer, from the quads of one graphic up to the commands of a
 * whole canvas. Image tests fill a mesh directly, and text tests look at parsed characters, lines
 * and glyph positions. Canvas tests go through Layout and then Canvas::BuildBatches, in that order
 * because the quads are made from rects that layout has placed, and then read the canvas's batch.
 * The later ones also cover refilling only what changed, stencil masks, materials and pointer
 * hits.
 */
#include <cmath>
#include <functional>

#include "UiTestSupport.h"
#include "engine/render/Material.h"
#include "engine/ui/Font.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

// Twice the signed area of the quads' outlines (triangles drawn as quads with a doubled corner count once).
float Area(const GraphicMesh& m) {
  // Adds the cross products of neighbouring corners and halves the sum. A rect of 200 x 100 sums
  // to 40000 and gives 20000. A doubled corner adds nothing, since a point crossed with itself is
  // 0. Quads wound the other way would count as negative.
  float a = 0;
  for (const auto& q : m.quads)
    for (int i = 0; i < 4; ++i) {
      // The remainder joins the last corner back to the first and so closes the outline.
      const Vector2 p = q.position[i], n = q.position[(i + 1) % 4];
      a += p.x * n.y - n.x * p.y;
    }
  return a * 0.5f;
}

class ImageMesh : public UiFixture {
 protected:
  Image* image = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    image = Box("Bar", nullptr, {0, 0}, {200, 100})->GetComponent<Image>();
    // The rect must be laid out before a mesh is asked for, because the quads take their places
    // from it.
    Layout();
  }
  // Calls Populate on an empty mesh, without the canvas, so a test can change the image and see
  // the new quads at once.
  GraphicMesh Mesh() {
    GraphicMesh m;
    image->Populate(m);
    return m;
  }
};

// The expected area is given apart from the amount because the two can differ: an amount of 7
// fills the whole rect and no more.
struct FillCase {
  FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  float areaFraction;
};
// ImageMesh already is a GoogleTest fixture, so only the parameter part is added. TestWithParam
// would bring in a second Test base.
class FillTest : public ImageMesh, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, CoversItsShareOfTheRect) {
  image->type = ImageType::Filled;
  image->fillMethod = GetParam().method;
  image->fillOrigin = GetParam().origin;
  image->fillClockwise = GetParam().clockwise;
  image->fillAmount = GetParam().amount;
  // The whole rect is 20000 square pixels, so a quarter fill must cover 5000. The tolerance of 1
  // leaves room for rounding in the radial cuts.
  EXPECT_NEAR(Area(Mesh()), 200 * 100 * GetParam().areaFraction, 1.f);
}

// The partial radial cases use amounts whose cut falls on an axis or a diagonal of the rect, where
// the share of the area equals the share of the angle. Other amounts would not give equal shares
// in a rect that is not square.
INSTANTIATE_TEST_SUITE_P(Fill, FillTest,
                         ::testing::Values(FillCase{FillMethod::Horizontal, 0, true, 0.5f, 0.5f},
                                           FillCase{FillMethod::Vertical, 1, true, 0.25f, 0.25f},
                                           FillCase{FillMethod::Radial360, 0, true, 0.25f, 0.25f},
                                           FillCase{FillMethod::Radial360, 2, false, 0.5f, 0.5f},
                                           FillCase{FillMethod::Radial360, 0, true, 1, 1},
                                           FillCase{FillMethod::Radial180, 0, true, 0.5f, 0.5f},
                                           FillCase{FillMethod::Radial90, 0, true, 0.5f, 0.5f},
                                           FillCase{FillMethod::Radial90, 3, false, 1, 1},
                                           FillCase{FillMethod::Horizontal, 0, true, 0, 0},
                                           FillCase{FillMethod::Horizontal, 0, true, 7, 1}),
                         [](const auto& i) { return "Case" + std::to_string(i.index); });

TEST_F(ImageMesh, HorizontalFillFromTheRightKeepsTheRightPart) {
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Horizontal;
  image->fillOrigin = 1;
  image->fillAmount = 0.25f;
  const auto m = Mesh();
  ASSERT_EQ(m.quads.size(), 1u);
  // The centre is at x = 640 and the rect reaches 100 to each side, so its right edge is 740. A
  // quarter of 200 is 50, and the part that remains starts at 690.
  EXPECT_NEAR(m.quads[0].position[0].x, 640 + 100 - 50, 0.01f);
  // The texture is cut along with the rect and not squeezed into it, so the quarter on the right
  // starts at u = 0.75.
  EXPECT_NEAR(m.quads[0].uv[0].x, 0.75f, 1e-5f);
}

TEST_F(ImageMesh, SlicedSpriteKeepsItsCornersAndPreserveAspectShrinksOneSide) {
  image->sprite = Sprites::Find("UISprite");  // 32 px with an 8 px border
  image->type = ImageType::Sliced;
  auto m = Mesh();
  // The border cuts the sprite into three columns and three rows, which gives nine quads.
  ASSERT_EQ(m.quads.size(), 9u);
  const auto& corner = m.quads[0];
  // A corner keeps the 8 px of its border although the rect is far larger than the sprite. In the
  // texture that is 8 / 32 = 0.25.
  EXPECT_NEAR(corner.position[2].x - corner.position[0].x, 8, 0.01f);
  EXPECT_NEAR(corner.uv[2].x, 0.25f, 1e-5f);
  image->fillCenter = false;
  EXPECT_EQ(Mesh().quads.size(), 8u);

  image->type = ImageType::Simple;
  image->preserveAspect = true;
  m = Mesh();
  ASSERT_EQ(m.quads.size(), 1u);
  // The sprite is square, so the shorter side decides and the width drops from 200 to 100. Around
  // the centre at 640 the quad then starts at 640 - 50 = 590.
  EXPECT_NEAR(m.quads[0].position[2].x - m.quads[0].position[0].x, 100, 0.01f) << "a square sprite in a 200 x 100 rect";
  EXPECT_NEAR(m.quads[0].position[0].x, 590, 0.01f) << "centred on the pivot";
}

// Texts.

struct RichCase {
  // The plain text is what is left once valid tags are taken out. A broken tag is expected to stay
  // in it letter by letter.
  const char* text;
  const char32_t* plain;
  int firstColoured;  // index of the first coloured character, -1 for none
  Color colour;
};
class RichTextTest : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, ColourSpansParseAndBrokenTagsStayText) {
  const auto chars = Text::Parse(GetParam().text, true);
  std::u32string plain;
  int first = -1;
  for (size_t i = 0; i < chars.size(); ++i) {
    plain.push_back(chars[i].c);
    // Only the first coloured character has its colour compared. The index then tells where the
    // span began.
    if (chars[i].hasColor && first < 0) {
      first = static_cast<int>(i);
      EXPECT_EQ(chars[i].color, GetParam().colour);
    }
  }
  EXPECT_EQ(plain, GetParam().plain);
  EXPECT_EQ(first, GetParam().firstColoured);
}

// In the first row three characters stand before the tag, so colour starts at index 3. In the
// second, 80 in hex is 128, and a tag left open colours the text to its end. In the last, two
// bytes of an unfinished UTF-8 character become one replacement character each.
INSTANTIATE_TEST_SUITE_P(Rich, RichTextTest,
                         ::testing::Values(RichCase{"得分 <color=#FF0000>100</color>!", U"得分 100!", 3, {1, 0, 0, 1}},
                                           RichCase{"<color=#00FF0080>ok", U"ok", 0, {0, 1, 0, 128 / 255.f}},
                                           RichCase{"<color=#GG0000>x</color>", U"<color=#GG0000>x</color>", -1, {}},
                                           RichCase{"a</color>b", U"a</color>b", -1, {}},
                                           RichCase{"<color=#FF0000", U"<color=#FF0000", -1, {}},
                                           RichCase{"\xE4\xB8", U"\uFFFD\uFFFD", -1, {}}),
                         [](const auto& i) { return "Case" + std::to_string(i.index); });

TEST(Font, TheDefaultFontDrawsChineseAndLatin) {
  Font& f = Font::Default();
  ASSERT_TRUE(f.loaded()) << "fonts-wqy-microhei is needed for the UI font";
  EXPECT_TRUE(f.HasGlyph(U'中'));
  EXPECT_TRUE(f.HasGlyph(U'A'));
  const auto& g = f.GetGlyph(U'中', 32, 32);
  EXPECT_TRUE(g.visible);
  EXPECT_GT(g.advance, 20);
  // The glyph's texels landed in the atlas.
  const auto& atlas = *f.atlas();
  // Texture coordinates run from 0 to 1, so multiplying by the atlas size gives the texel where
  // the glyph starts.
  const int x0 = static_cast<int>(g.uv.x * atlas.width()), y0 = static_cast<int>(g.uv.y * atlas.height());
  // Adds up the alpha over the glyph's box. A glyph with sensible measures but no pixels copied
  // into the atlas would sum to 0.
  float coverage = 0;
  for (int y = 0; y < static_cast<int>(g.box.height); ++y)
    for (int x = 0; x < static_cast<int>(g.box.width); ++x) coverage += atlas.GetPixel(x0 + x, y0 + y).a;
  EXPECT_GT(coverage, 20);
  EXPECT_EQ(atlas.GetPixel(1, 1).a, 1.f) << "the white texels for untextured quads";
}

TEST_F(UiFixture, TextWrapsAtSpacesAndBetweenChineseCharactersAndAligns) {
  // Both anchors are at the centre and the width is 120, so in the label's own space x runs from
  // -60 to 60.
  RectTransform* r = Make("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 200});
  auto* text = r->gameObject()->AddComponent<Text>();
  text->fontSize = 20;
  text->text = "alpha beta gamma delta";
  Layout();
  auto lines = text->Lines();
  ASSERT_GE(lines.size(), 2u);
  for (auto& l : lines) EXPECT_TRUE(l.empty() || (l.front() != U' ' && l.back() != U' ')) << "no spaces at line ends";
  text->text = "这是一个很长的中文句子需要换行";
  // The string was changed without a new layout, so Lines has to work from the current text.
  lines = text->Lines();
  EXPECT_GE(lines.size(), 2u) << "Chinese wraps without spaces";
  // The string has 15 characters, and wrapping may neither lose nor repeat one. A third line is
  // optional, but text spread over four lines would fall short of 15 here.
  EXPECT_EQ(lines[0].size() + lines[1].size() + (lines.size() > 2 ? lines[2].size() : 0), 15u);
  text->text = "one\ntwo";
  EXPECT_EQ(text->Lines().size(), 2u);

  text->text = "Hi";
  text->alignment = TextAnchor::MiddleRight;
  // Asks for the same width the rect has, so the pen positions can be checked against its edges.
  auto placed = text->LayoutGlyphs(120);
  ASSERT_EQ(placed.size(), 2u);
  const float width = text->preferredWidth();
  // The line ends at x = 60, so its first glyph starts one text width to the left of that.
  EXPECT_NEAR(placed[0].pen.x, 60 - width, 0.5f) << "right aligned in a rect from -60 to 60";
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  text->text = "alpha beta gamma delta";
  // The same string wrapped at this width above. With overflow allowed the width no longer breaks
  // it.
  EXPECT_EQ(text->Lines().size(), 1u);
}

// Batching.

TEST_F(UiFixture, HudOfTwoHundredWidgetsDrawsInAHandfulOfCalls) {
  for (int i = 0; i < 100; ++i) {
    // Ten columns 120 apart and ten rows 60 apart: box 37 sits at x = 240, y = -120. The boxes are
    // 100 x 40 and so do not touch, which leaves the batch free to join them across the tree.
    const Vector2 at{-600.f + (i % 10) * 120, -300.f + (i / 10) * 60};
    RectTransform* box = Box("Box" + std::to_string(i), nullptr, at, {100, 40});
    // Anchors from 0 to 1 with no extra size stretch the label over its whole box.
    RectTransform* label = Make("Label", box->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* t = label->gameObject()->AddComponent<Text>();
    t->text = i % 2 ? "生命" : "HP 100";
    t->fontSize = 18;
  }
  Layout();
  Canvas::BuildBatches();
  // There are 200 graphics, so a call for each, or a switch between box and text for each widget,
  // would go far past this limit. The quad count below makes sure the calls are few because they
  // were joined and not because little was drawn.
  EXPECT_LE(canvas->batch().drawCallCount(), 10);
  EXPECT_GT(canvas->batch().quadCount(), 300);

  // A mask and a sprite from another texture break batches, but only where they are.
  RectTransform* masked = Box("Masked", nullptr, {0, 320}, {300, 60});
  masked->gameObject()->AddComponent<Mask>();
  // Sits inside the mask and uses another sprite, so this one element needs both clipping and a
  // change of texture.
  Box("Inside", masked->transform(), {0, 0}, {50, 50})->GetComponent<Image>()->sprite = Sprites::Find("Knob");
  Layout();
  Canvas::BuildBatches();
  EXPECT_LE(canvas->batch().drawCallCount(), 10);
  bool anyClipped = false;
  for (const auto& c : canvas->batch().commands()) anyClipped = anyClipped || c.clipped;
  EXPECT_TRUE(anyClipped);
}

TEST_F(UiFixture, OverlappingElementsKeepTheirDrawingOrder) {
  Box("Under", nullptr, {0, 0}, {100, 100})->GetComponent<Image>()->color = Color::Red();
  Box("Icon", nullptr, {0, 0}, {50, 50})->GetComponent<Image>()->sprite = Sprites::Find("Knob");
  Box("Over", nullptr, {0, 0}, {20, 20})->GetComponent<Image>()->color = Color::Blue();
  Layout();
  Canvas::BuildBatches();
  const auto& cmds = canvas->batch().commands();
  // Under and Over use the same texture and could share a call, but the icon lies between them.
  // Joining them would draw Over beneath the icon or Under on top of it.
  ASSERT_EQ(cmds.size(), 3u) << "the white box over the icon cannot join the box under it";
  EXPECT_EQ(canvas->batch().vertices()[0].color, engine::render::PackColor(Color::Red()));
  // Each quad has four vertices, so the third element starts at vertex 8.
  EXPECT_EQ(canvas->batch().vertices()[8].color, engine::render::PackColor(Color::Blue()));
}

// A canvas does its drawing work only when something it draws changed: each
// graphic is populated again only after a change of its own, and the order of
// the last fill stands while no element's draw call or overlaps change.
struct CountingImage : Image {
  int populated = 0;
  // Counts the call and then draws as a plain Image, so the batch is the same as it would be
  // without counting.
  void Populate(GraphicMesh& mesh) override {
    ++populated;
    Image::Populate(mesh);
  }
};

// Has two images 400 apart, so that none of the changes makes them overlap. The first is altered
// by the tests, and the second shows whether work spills over to a neighbour.
class CanvasRefill : public UiFixture {
 protected:
  CountingImage* changed = nullptr;
  CountingImage* steady = nullptr;
  void SetUp() override {
    UiFixture::SetUp();
    changed = Make("Changed", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, 0}, {40, 40})
                  ->gameObject()
                  ->AddComponent<CountingImage>();
    steady = Make("Steady", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {40, 40})
                 ->gameObject()
                 ->AddComponent<CountingImage>();
    // The first fill populates both images. Doing it here means the tests count only what their
    // own changes cause.
    Frame();
  }
  void Frame() {
    Layout();
    Canvas::BuildBatches();
  }
};

TEST_F(CanvasRefill, OnlyAGraphicThatChangedIsPopulatedAgainAndTheBatchShowsTheChange) {
  struct Case {
    const char* what;
    std::function<void(CountingImage&)> change;
    int populated;  // of the changed graphic; the steady one stays
  };
  // The rows run on the same image and their changes add up, so each must differ from the state
  // left by the rows before it. The first row changes nothing and must cost nothing.
  const Case cases[] = {
      {"nothing", [](CountingImage&) {}, 0},
      {"its colour", [](CountingImage& g) { g.color = Color::Red(); }, 1},
      {"its place", [](CountingImage& g) { g.rectTransform()->anchoredPosition.y += 30; }, 1},
      {"its size", [](CountingImage& g) { g.rectTransform()->sizeDelta.x += 10; }, 1},
      {"its sprite", [](CountingImage& g) { g.sprite = Sprites::Find("Knob"); }, 1},
      {"its fill", [](CountingImage& g) {
         g.type = ImageType::Filled;
         g.fillAmount = 0.5f;
       }, 1},
      {"its tint", [](CountingImage& g) { g.SetTint({0.5f, 0.5f, 0.5f, 1}); }, 1},
      {"its group's alpha", [](CountingImage& g) { g.gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f; }, 1},
      {"its parent's scale", [](CountingImage& g) { g.transform()->SetLocalScale({2, 2, 1}); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counters keep growing, also through the full refill at the end of each row, so only the
    // difference from here on counts.
    const int before = changed->populated, steadyBefore = steady->populated;
    c.change(*changed);
    Frame();
    EXPECT_EQ(changed->populated - before, c.populated);
    EXPECT_EQ(steady->populated, steadyBefore) << "the graphic that did not change keeps its quads";
    // The batch is what a fill from scratch gives.
    const std::vector<render::Vertex2D> kept = canvas->batch().vertices();
    const size_t calls = canvas->batch().commands().size();
    // Switching the canvas off and on makes it fill from the start. The vertices above were copied
    // because this replaces those in the batch.
    canvas->gameObject()->SetActive(false);
    canvas->gameObject()->SetActive(true);
    Frame();
    // Ends the test when the sizes differ, since the loop below uses one index for both lists.
    ASSERT_EQ(canvas->batch().vertices().size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(canvas->batch().vertices()[i].position, kept[i].position) << i;
      EXPECT_EQ(canvas->batch().vertices()[i].color, kept[i].color) << i;
      EXPECT_EQ(canvas->batch().vertices()[i].uv, kept[i].uv) << i;
    }
    EXPECT_EQ(canvas->batch().commands().size(), calls);
  }
  // Hidden and shown again, it is drawn again.
  changed->gameObject()->SetActive(false);
  Frame();
  // Taken while the image is hidden, so a greater count afterwards means its quads came back.
  const int quads = canvas->batch().quadCount();
  changed->gameObject()->SetActive(true);
  Frame();
  EXPECT_GT(canvas->batch().quadCount(), quads);
}

TEST_F(CanvasRefill, ATextWhoseStringChangesIsDrawnWithItsNewGlyphs) {
  auto* label = Make("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {300, 40})->gameObject()->AddComponent<Text>();
  label->text = "1";
  Frame();
  const int one = canvas->batch().quadCount();
  label->text = "1000";
  Frame();
  // The text goes from one glyph to four, which adds three quads.
  EXPECT_EQ(canvas->batch().quadCount(), one + 3);
  const int steadyBefore = steady->populated;
  label->text = "10";
  Frame();
  // A shorter text must also drop its old quads: two glyphs are one more than at the start.
  EXPECT_EQ(canvas->batch().quadCount(), one + 1);
  EXPECT_EQ(steady->populated, steadyBefore);
}

TEST_F(CanvasRefill, AnElementMovedOverAnotherOfOtherTextureDrawsAfterIt) {
  // Two rows in tree order A, B, C; apart, A and C share a call. One row has
  // knobs for A and C and a plain B, the other the reverse, so that whichever
  // texture sorts first, one row would show a stale order.
  const SpritePtr knob = Sprites::Find("Knob");
  // Each row gets colours that nothing else on the canvas uses, so its B and C can be told apart
  // by colour alone once they are in the batch.
  struct Row {
    float y;
    SpritePtr ac, b;
    Color bColor, cColor;
    RectTransform* bRect = nullptr;
  } rows[] = {{-200, knob, nullptr, Color::Blue(), {1, 1, 0, 1}}, {200, nullptr, knob, Color::Red(), Color::Green()}};
  for (Row& r : rows) {
    auto* a = Box("A", nullptr, {-300, r.y}, {40, 40})->GetComponent<Image>();
    // Kept in the row because B is the one moved later. At x = 300 it is clear of C at 0 and A at
    // -300, all being 40 wide.
    r.bRect = Box("B", nullptr, {300, r.y}, {40, 40});
    auto* b = r.bRect->GetComponent<Image>();
    auto* c = Box("C", nullptr, {0, r.y}, {40, 40})->GetComponent<Image>();
    a->sprite = c->sprite = r.ac;
    b->sprite = r.b;
    b->color = r.bColor;
    c->color = r.cColor;
  }
  Frame();
  // The count for the state without overlaps, which the end of the test must come back to.
  const int apart = canvas->batch().drawCallCount();
  // B over C: C is later in the tree, so it must come after B.
  for (Row& r : rows) r.bRect->anchoredPosition = {0, r.y};
  // Only positions changed, not textures or the tree. An order kept from the last frame would look
  // valid and still draw B over C.
  Frame();
  const auto& v = canvas->batch().vertices();
  for (const Row& r : rows) {
    int bAt = -1, cAt = -1;
    // Goes one quad at a time and looks at its first vertex. Vertices stand in drawing order, so a
    // greater index is drawn later.
    for (size_t i = 0; i < v.size(); i += 4) {
      if (v[i].color == render::PackColor(r.bColor)) bAt = static_cast<int>(i);
      if (v[i].color == render::PackColor(r.cColor)) cAt = static_cast<int>(i);
    }
    ASSERT_GE(bAt, 0);
    EXPECT_GT(cAt, bAt) << "in the row at " << r.y << ", C over B is drawn after it";
  }
  // And apart again, the calls join again.
  for (Row& r : rows) r.bRect->anchoredPosition = {300, r.y};
  Frame();
  EXPECT_EQ(canvas->batch().drawCallCount(), apart);
}

TEST_F(UiFixture, GroupAlphaAndHiddenObjectsReachTheBatch) {
  RectTransform* a = Box("A", nullptr, {0, 0}, {10, 10});
  // Hidden before the first layout, so it must add no quad at all. That leaves A's quad as the
  // only one to look at.
  Box("B", nullptr, {100, 0}, {10, 10})->gameObject()->SetActive(false);
  a->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Layout();
  Canvas::BuildBatches();
  ASSERT_EQ(canvas->batch().quadCount(), 1);
  // The image is opaque white, so the group's alpha of 0.5 ends up in the vertex colour unchanged.
  EXPECT_EQ(canvas->batch().vertices()[0].color, engine::render::PackColor({1, 1, 1, 0.5f}));
}

// Shape masks nest through the stencil: a mask raises the level under its
// shape before what it masks, lowers it after, and nothing beside it is tested.
TEST_F(UiFixture, ShapeMasksRaiseTheStencilAroundWhatTheyMaskOnly) {
  using engine::render::StencilOp;
  RectTransform* outer = Box("Outer", nullptr, {0, 0}, {300, 300});
  outer->GetComponent<Image>()->sprite = Sprites::Find("Knob");
  auto* m = outer->gameObject()->AddComponent<Mask>();
  m->useSpriteShape = true;
  // Outer still has to be drawn to shape the stencil, but without writing colour. Inner leaves
  // this setting alone and shows its own graphic.
  m->showMaskGraphic = false;
  RectTransform* inner = Box("Inner", outer->transform(), {0, 0}, {200, 200});
  inner->GetComponent<Image>()->sprite = Sprites::Find("Knob");
  inner->gameObject()->AddComponent<Mask>()->useSpriteShape = true;
  // Larger than both masks, so it is the stencil and not its own rect that limits it.
  Box("Map", inner->transform(), {0, 0}, {400, 400})->GetComponent<Image>()->color = Color::Green();
  // Lies over the masks on screen but outside them in the tree. It must be drawn at level 0, after
  // both masks are undone.
  Box("Beside", nullptr, {0, 0}, {50, 50})->GetComponent<Image>()->color = Color::Red();
  Layout();
  Canvas::BuildBatches();
  struct Step {
    int level;
    StencilOp op;
    bool colour;
  };
  std::vector<Step> steps;
  for (const auto& c : canvas->batch().commands())
    steps.push_back({c.stencil.level, c.stencil.op, c.stencil.colorWrite});
  // Outer raises level 0 without colour, Inner raises level 1 and shows itself, and Map is drawn
  // at 2. Then Inner is lowered from 2 and Outer from 1, in reverse order, and Beside is drawn at
  // 0. A missing or misplaced pop would leave Beside tested against a mask it is not under.
  const std::vector<Step> expected = {{0, StencilOp::Push, false}, {1, StencilOp::Push, true},
                                      {2, StencilOp::Keep, true},  {2, StencilOp::Pop, false},
                                      {1, StencilOp::Pop, false},  {0, StencilOp::Keep, true}};
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].level, expected[i].level) << "command " << i;
    EXPECT_EQ(steps[i].op, expected[i].op) << "command " << i;
    EXPECT_EQ(steps[i].colour, expected[i].colour) << "command " << i;
  }
  // A second frame draws the same: the pops are not left over from the first.
  Layout();
  Canvas::BuildBatches();
  // Nothing changed between the frames, so the count must neither grow by repeated pops nor shrink
  // by lost ones.
  EXPECT_EQ(canvas->batch().drawCallCount(), static_cast<int>(expected.size()));
}

// The shine: a graphic draws with its own material instance, whose properties
// an effect sets every frame, and goes back to the default UI shader without it.
TEST_F(UiFixture, AGraphicDrawsWithItsOwnMaterialInstanceUntilItIsRemoved) {
  Image* a = Box("A", nullptr, {-100, 0}, {50, 50})->GetComponent<Image>();
  Image* b = Box("B", nullptr, {100, 0}, {50, 50})->GetComponent<Image>();
  auto shine = engine::render::Material::Create("UI/Shine");
  a->SetMaterialInstance(shine);
  Layout();
  Canvas::BuildBatches();
  // Both images are plain and would share one call. Only the material set on A parts them.
  ASSERT_EQ(canvas->batch().drawCallCount(), 2) << "a material of its own breaks the batch";
  const engine::render::Material* drawn = nullptr;
  for (const auto& c : canvas->batch().commands())
    if (c.material) drawn = c.material;
  // The command must hold the very instance the graphic was given. With a copy, values set on the
  // instance after the fill would not reach the drawing.
  ASSERT_EQ(drawn, shine.get());
  shine->SetFloat("_ShineLocation", 0.4f);
  EXPECT_EQ(drawn->GetFloat("_ShineLocation"), 0.4f) << "set every frame on the instance the batch draws";
  EXPECT_EQ(a->currentMaterial(), shine.get());
  EXPECT_EQ(b->currentMaterial(), nullptr);
  // Null takes the instance away again. The two images then draw alike and go back to one call
  // without a material.
  a->SetMaterialInstance(nullptr);
  Layout();
  Canvas::BuildBatches();
  EXPECT_EQ(canvas->batch().drawCallCount(), 1);
  EXPECT_EQ(canvas->batch().commands()[0].material, nullptr);
}

// Pointers follow what a shape mask shows: a corner of its rect outside the disc misses.
TEST_F(UiFixture, APointerOutsideAShapeMasksSpriteMissesWhatItMasks) {
  RectTransform* round = Box("Round", nullptr, {0, 0}, {200, 200});
  round->GetComponent<Image>()->sprite = Sprites::Find("Knob");
  // The mask's own graphic takes no hits, yet its shape must still decide what can be hit below
  // it.
  round->GetComponent<Image>()->raycastTarget = false;
  round->gameObject()->AddComponent<Mask>()->useSpriteShape = true;
  // Reaches 150 from the centre while the mask reaches 100. Points in between lie on Map but
  // outside the mask, so a miss there comes from the mask.
  RectTransform* map = Box("Map", round->transform(), {0, 0}, {300, 300});
  Layout();
  std::vector<RaycastResult> hits;
  // Tells whether Map is among the hits at a point. The list is shared between calls, so the
  // misses below also depend on RaycastAll replacing what an earlier call found.
  auto hitsMap = [&](Vector2 p) {
    EventSystem::current().RaycastAll(p, hits);
    for (auto& h : hits)
      if (h.gameObject == map->gameObject()) return true;
    return false;
  };
  EXPECT_TRUE(hitsMap(Centre()));
  EXPECT_TRUE(hitsMap(Centre() + Vector2(90, 0))) << "inside the disc near its edge";
  // The point is about 127 from the centre, beyond the disc's radius of 100, but within the rect,
  // which reaches 100 along each axis.
  EXPECT_FALSE(hitsMap(Centre() + Vector2(90, 90))) << "the rect's corner, off the disc";
  EXPECT_FALSE(hitsMap(Centre() + Vector2(120, 0))) << "beyond the mask's rect";
  // Turning the shape off leaves the mask working with its plain rect, so the same corner must now
  // be hit.
  round->GetComponent<Mask>()->useSpriteShape = false;
  Layout();
  EXPECT_TRUE(hitsMap(Centre() + Vector2(90, 90))) << "a plain mask keeps its whole rect";
}

}  // namespace
}  // namespace uitest
