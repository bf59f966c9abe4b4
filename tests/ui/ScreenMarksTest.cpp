// Screen marks over world targets, and the shop guide of the buy-item task.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/math/Quaternions.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/MiniMapSignal.h"
#include "ui/UIHighlightsManager.h"
#include "ui/UIMarkManager.h"

namespace {

using engine::Vector3;
using Game::GlobalComponent::MarkContainer;
using Game::GlobalComponent::MarkDetails;

// A small scene with a camera, a canvas, one static mark and a template for the dynamic ones.
// Tests move the target, run a frame and compare the mark's place on screen with what the camera
// gives.
class ScreenMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::SetTimeScale(1);
    engine::World& w = rt.world();
    engine::SceneObject* camObject = w.CreateObject("Camera");
    camera = camObject->AddComponent<engine::Camera>();

    canvas = w.CreateObject("Canvas");
    // The canvas is as large as the camera's picture in pixels, so mark positions can be compared
    // with WorldToScreenPoint without scaling.
    canvas->AddComponent<engine::ui::RectTransform>()->sizeDelta = {float(camera->pixelWidth()),
                                                                    float(camera->pixelHeight())};
    canvas->AddComponent<engine::ui::Canvas>();
    // The dialogue window starts closed; while it is active, the manager hides the marks.
    dialog = w.CreateObject("Dialog", canvas->transform());
    dialog->AddComponent<engine::ui::RectTransform>();
    dialog->SetActive(false);
    marks = w.CreateObject("Marks", canvas->transform());
    // Stretched over the whole canvas, so that fractions of this parent are also fractions of the
    // screen.
    marks->AddComponent<engine::ui::RectTransform>()->Stretch();

    // The static mark is shown itself and has a distance label. The template has no label and no
    // parent and stays inactive, since only copies of it are shown.
    staticView = MakeView("StaticMark", marks, true);
    templ = MakeView("MarkTemplate", nullptr, false);
    templ->gameObject()->SetActive(false);

    // The "Kill" kind has a colour and a scale that are easy to recognise, so a test can see that
    // they reached the copy of the template.
    auto kinds = std::make_shared<MarkListBase>();
    MarkDetails kill;
    kill.markType = "Kill";
    kill.color = {1, 0, 0, 1};
    kill.scale = {2, 2, 2};
    kinds->m_Details.push_back(kill);
    MarkDetails near;
    near.markType = "Use";
    near.hideDistance = 5;
    kinds->m_Details.push_back(near);

    engine::SceneObject* managerObject = w.CreateObject("UIMarkManager");
    // Inactive while the references are filled in, so the manager does not start with an empty
    // camera, parent or template.
    managerObject->SetActive(false);
    manager = managerObject->AddComponent<UIMarkManager>();
    manager->m_Camera.Reset(camera);
    manager->m_DialogWindow.Reset(dialog);
    manager->m_MarkParent.Reset(marks);
    manager->m_MarkTemplate.Reset(templ->gameObject());
    manager->m_MarksData = engine::reflect::Shared<MarkListBase>(kinds);
    manager->m_StaticMark.mark.Reset(staticView);
    managerObject->SetActive(true);
    target = w.CreateObject("Target");
    rt.Step();
  }

  // Builds either kind of view: with a label it is a UIMarkView with a text child, without one the
  // plain base. A null parent leaves the object at the root of the world.
  UIMarkViewBase* MakeView(const std::string& name, engine::SceneObject* parent, bool withLabel) {
    engine::SceneObject* o = rt.world().CreateObject(name, parent ? parent->transform() : nullptr);
    auto* rect = o->AddComponent<engine::ui::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->sizeDelta = {40, 40};
    auto* image = o->AddComponent<engine::ui::Image>();
    auto* group = o->AddComponent<engine::ui::CanvasGroup>();
    // Held by its base type so that the image and the canvas group are connected in one place for
    // both kinds.
    UIMarkViewBase* view = nullptr;
    if (withLabel) {
      auto* v = o->AddComponent<UIMarkView>();
      engine::SceneObject* label = rt.world().CreateObject("Distance", o->transform());
      label->AddComponent<engine::ui::RectTransform>();
      v->m_DistanceLabel.Reset(label->AddComponent<engine::ui::Text>());
      view = v;
    } else {
      view = o->AddComponent<UIMarkViewBase>();
    }
    view->m_Image.Reset(image);
    view->m_CanvasGroup.Reset(group);
    return view;
  }
  // Frames, then the layout, so the marks' screen positions are those of the last frame.
  void Frame() {
    rt.Step();
    engine::ui::Canvas::ForceUpdateCanvases();
  }
  engine::Vector2 ScreenOf(UIMarkViewBase* view) { return view->Rect()->screenPosition(); }
  // As floats, so that a fraction of the screen such as 0.9f * W() is not computed in whole
  // pixels.
  float W() const { return float(camera->pixelWidth()); }
  float H() const { return float(camera->pixelHeight()); }

  engine::Runtime rt;
  engine::Camera* camera = nullptr;
  engine::SceneObject *canvas = nullptr, *dialog = nullptr, *marks = nullptr, *target = nullptr;
  UIMarkViewBase* staticView = nullptr;
  UIMarkViewBase* templ = nullptr;
  UIMarkManager* manager = nullptr;
};

// The viewport's x and y are fractions of the screen, and z is the distance in front of the
// camera, negative for a point behind it.
struct PlaceCase {
  const char* name;
  Vector3 viewport;
  Vector3 expected;
};

// ScreenMarks is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in Test a second time.
class MarkPlacement : public ScreenMarks, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(MarkPlacement, MarksStayInsideTheInnerFrame) {
  // Only x and y are compared. The z of 0 in the expected values just fills the vector.
  const Vector3 p = manager->ClampToFrame(GetParam().viewport);
  EXPECT_NEAR(p.x, GetParam().expected.x, 1e-5f);
  EXPECT_NEAR(p.y, GetParam().expected.y, 1e-5f);
}

// The frame ends at 0.9, so 1.5 becomes 0.9 while the other coordinate keeps its value. A point
// behind the camera is mirrored first: 0.2 becomes 0.8. That would lie inside the frame, yet the
// mark still goes out to the edge at 0.9, because the target itself is not in view.
INSTANTIATE_TEST_SUITE_P(Cases, MarkPlacement,
                         ::testing::Values(PlaceCase{"Inside", {0.3f, 0.6f, 5}, {0.3f, 0.6f, 0}},
                                           PlaceCase{"OnTheEdgeCountsInside", {0.9f, 0.2f, 5}, {0.9f, 0.2f, 0}},
                                           PlaceCase{"RightOfTheScreen", {1.5f, 0.5f, 5}, {0.9f, 0.5f, 0}},
                                           PlaceCase{"AboveTheScreen", {0.5f, 3, 5}, {0.5f, 0.9f, 0}},
                                           PlaceCase{
                                               "BehindAndMirroredLeftMeansRight", {0.2f, 0.5f, -5}, {0.9f, 0.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenMarks, ATargetBehindAndToTheRightIsMarkedOnTheRightEdge) {
  manager->SetTargetStaticMark(target->transform());
  // With no minimum distance the mark cannot be hidden for being near, which leaves only its
  // position to test.
  manager->m_StaticMark.MinDistanceView = 0;
  // Six to the right and ten behind: the projection of such a point is mirrored, so without a
  // correction the mark would land on the left.
  target->transform()->SetPosition({6, 0, -10});  // the camera looks along +z
  Frame();
  const engine::Vector2 s = ScreenOf(staticView);
  EXPECT_NEAR(s.x, 0.9f * W(), 1.0f) << "the player turns right to face it";
  // The height is only required to lie within the frame, from 0.1 to 0.9 of the screen, with one
  // pixel to spare.
  EXPECT_GT(s.y, 0.1f * H() - 1);
  EXPECT_LT(s.y, 0.9f * H() + 1);

  target->transform()->SetPosition({0, 1, 10});
  Frame();
  // A target in view is not moved to an edge: its mark sits on the target's own projection.
  const Vector3 expected = camera->WorldToScreenPoint({0, 1, 10});
  EXPECT_NEAR(ScreenOf(staticView).x, expected.x, 1.0f);
  EXPECT_NEAR(ScreenOf(staticView).y, expected.y, 1.0f);
}

TEST_F(ScreenMarks, TheStaticMarkHidesUnderItsDistanceAndLabelsWholeMetres) {
  manager->SetTargetStaticMark(target->transform());
  // Distances are measured from the point half a unit in front of the camera at the middle of the
  // screen, not from the camera itself. Placing targets relative to it makes the offsets below the
  // exact distances.
  const Vector3 eye = camera->ViewportToWorldPoint({0.5f, 0.5f, 0.5f});
  target->transform()->SetPosition(eye + Vector3(0, 0, 3.9f));
  Frame();
  EXPECT_FALSE(staticView->Hidden());
  // 3.9 is cut to 3, not rounded to 4. The cast is valid because SetUp built the static mark with
  // a label.
  EXPECT_EQ(static_cast<UIMarkView*>(staticView)->m_DistanceLabel->text, "3 M");
  target->transform()->SetPosition(eye + Vector3(0, 0, 2.5f));
  Frame();
  // The default minimum distance lies between the two values tried here: 3.9 is shown and 2.5 is
  // hidden.
  EXPECT_TRUE(staticView->Hidden());

  dialog->SetActive(true);
  // At 8 the distance alone would show the mark, so the open dialogue must be what hides it.
  target->transform()->SetPosition(eye + Vector3(0, 0, 8));
  Frame();
  EXPECT_TRUE(staticView->Hidden()) << "an open dialogue hides every mark";
  dialog->SetActive(false);
  Frame();
  EXPECT_FALSE(staticView->Hidden());
  EXPECT_EQ(static_cast<UIMarkView*>(staticView)->m_DistanceLabel->text, "8 M");
}

// A dynamic mark is a copy of the template that takes colour and scale from the kind asked for.
// The caller keeps the returned mark and gives it back to have it removed.
TEST_F(ScreenMarks, DynamicMarksTakeTheirKindAndGoAwayOnce) {
  auto mark = manager->AddDinamicMark(target->transform(), "Kill");
  ASSERT_NE(mark->mark.Get(), nullptr);
  // Kind and parent are applied inside AddDinamicMark, so they can be checked without running a
  // frame.
  EXPECT_EQ(mark->mark->IconColor(), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(mark->mark->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(mark->mark->transform()->parent(), marks->transform());
  target->transform()->SetPosition({0, 0, 10});
  Frame();
  EXPECT_FALSE(mark->mark->Hidden());

  target->SetActive(false);
  Frame();
  EXPECT_TRUE(mark->mark->Hidden()) << "an inactive target hides its mark";

  engine::SceneObject* view = mark->mark->gameObject();
  manager->RemoveDinamicMarks(mark);
  // Removing the same mark twice must do no harm, as several owners may each report that the
  // target is done.
  manager->RemoveDinamicMarks(mark);
  Frame();
  EXPECT_TRUE(manager->DinamicMarks().empty());
  // The returned mark can still be read after its removal, but it no longer has a target.
  EXPECT_EQ(mark->Target(), nullptr);
  (void)view;

  // Caught by hand rather than with EXPECT_THROW, because the message matters too: it has to name
  // the unknown kind in quotes. "Kil" also shows that the beginning of a known name is not
  // accepted.
  try {
    manager->AddDinamicMark(target->transform(), "Kil");
    FAIL() << "an unknown kind is a data error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("'Kil'"), std::string::npos) << e.what();
  }
}

TEST_F(ScreenMarks, WithoutSignalTheMarksGoDarkAndComeBackWithIt) {
  auto mark = manager->AddDinamicMark(target->transform(), "Kill");
  target->transform()->SetPosition({0, 0, 10});
  Frame();
  // No frame runs between raising the signal and the checks, so the manager reacts inside the
  // call. It must also keep listening while disabled, or the second signal could not switch it on
  // again.
  Game::UI::MiniMapSignal::Raise(false);
  EXPECT_FALSE(manager->enabled());
  EXPECT_FALSE(marks->activeSelf());
  Game::UI::MiniMapSignal::Raise(true);
  EXPECT_TRUE(manager->enabled());
  EXPECT_TRUE(marks->activeSelf());
}

// --- the shop guide over a stand-in shop ---

class FakeShop : public Game::UI::HighlightShop {
 public:
  // The money flag is what CategoryKeptInView reports; such a category stays visible whatever item
  // is looked for. Items are pairs of an id and the object shown for it.
  struct Category {
    engine::SceneObject* object;
    engine::SceneObject* container;
    bool money;
    std::vector<std::pair<int, engine::SceneObject*>> items;
  };
  std::vector<Category> categories;
  engine::SceneObject* list = nullptr;
  // No item here has the id -1, so until a test sets this, CurrentItemObject finds nothing and
  // returns null.
  int currentItem = -1;
  int activeCategory = 0;

  int CategoryCount() const override { return int(categories.size()); }
  // A negative index gives null, but one past the end is not checked. The container lookup below
  // checks neither.
  engine::SceneObject* CategoryObject(int c) const override { return c >= 0 ? categories[c].object : nullptr; }
  engine::SceneObject* CategoryContainer(int c) const override { return categories[c].container; }
  bool CategoryKeptInView(int c) const override { return categories[c].money; }
  // Searches category by category and stops at the first match. When the id is unknown, the two
  // output arguments keep whatever they held.
  bool Locate(int id, int& category, engine::SceneObject*& item) const override {
    for (int c = 0; c < CategoryCount(); ++c)
      for (auto& [itemId, o] : categories[c].items)
        if (itemId == id) {
          category = c;
          item = o;
          return true;
        }
    return false;
  }
  int CurrentItemId() const override { return currentItem; }
  // Looks through all categories, not just the active one, so the current item and the active
  // category can be set independently.
  engine::SceneObject* CurrentItemObject() const override {
    for (auto& c : categories)
      for (auto& [id, o] : c.items)
        if (id == currentItem) return o;
    return nullptr;
  }
  int ActiveCategory() const override { return activeCategory; }
  engine::SceneObject* CategoryList() const override { return list; }
};

// Follows a player who has to buy the rifle, id 2: from the wrong category, to the right category
// with the wrong item, to the rifle itself.
TEST(ShopHighlights, TheGuideNarrowsTheShopAndPointsAtTheNextTap) {
  engine::Runtime rt;
  engine::World& w = rt.world();
  FakeShop shop;
  shop.list = w.CreateObject("Categories");
  // The positions matter only for objects the guide will point at: the Weapons category at (1, 0,
  // 0) and the rifle at (1, 2, 0).
  auto make = [&](const std::string& name, engine::Vector3 at) {
    engine::SceneObject* o = w.CreateObject(name, shop.list->transform());
    o->transform()->SetPosition(at);
    return o;
  };
  shop.categories.push_back({make("Money", {0, 0, 0}), make("MoneyItems", {}), true, {{100, make("Coins", {})}}});
  shop.categories.push_back({make("Weapons", {1, 0, 0}),
                             make("WeaponItems", {}),
                             false,
                             {{1, make("Pistol", {1, 1, 0})}, {2, make("Rifle", {1, 2, 0})}}});
  shop.categories.push_back({make("Armor", {2, 0, 0}), make("ArmorItems", {}), false, {{3, make("Vest", {})}}});
  // The guide finds the shop through this static pointer. It refers to a local variable, so it has
  // to be cleared before the test returns.
  Game::UI::HighlightShop::current = &shop;

  auto* guide = w.CreateObject("Highlights")->AddComponent<UIHighlightsManager>();
  guide->m_BuyShopButton.Reset(w.CreateObject("BuyHighlight"));
  guide->m_DinamicHighLights.Reset(w.CreateObject("Highlight"));
  // The narrowing is done inside this call: the rifle is found in Weapons, Armor is hidden, and no
  // frame is needed before the checks.
  guide->SetTargetItem(2);
  EXPECT_TRUE(shop.categories[0].object->activeSelf()) << "money stays in view";
  EXPECT_TRUE(shop.categories[1].object->activeSelf());
  EXPECT_FALSE(shop.categories[2].object->activeSelf());
  EXPECT_FALSE(shop.categories[1].container->activeSelf()) << "shown collapsed";

  struct Step {
    int current, category;
    bool highlight, buy;
    engine::Vector3 at;
  };
  const Step steps[] = {{100, 0, true, false, {1, 0, 0}},  // wrong category: point at the weapons
                        {1, 1, true, false, {1, 2, 0}},    // right category, wrong item: the rifle
                        {2, 1, false, true, {1, 2, 0}}};   // the target: buy it
  // The shop's state changes first and the step follows, since the guide reads the current item
  // and category anew in each frame.
  for (const Step& s : steps) {
    shop.currentItem = s.current;
    shop.activeCategory = s.category;
    rt.Step();
    EXPECT_EQ(guide->m_DinamicHighLights->activeSelf(), s.highlight) << "current " << s.current;
    EXPECT_EQ(guide->m_BuyShopButton->activeSelf(), s.buy) << "current " << s.current;
    // While the highlight is hidden its position means nothing, so the place given in the last
    // step is not compared.
    if (s.highlight) {
      EXPECT_EQ(guide->m_DinamicHighLights->transform()->position(), s.at);
    }
  }

  // Dropping the target brings the hidden category back at once, while the two highlights go out
  // with the next frame.
  guide->SetTargetItem(UIHighlightsManager::NoItem);
  EXPECT_TRUE(shop.categories[2].object->activeSelf());
  rt.Step();
  EXPECT_FALSE(guide->m_DinamicHighLights->activeSelf());
  EXPECT_FALSE(guide->m_BuyShopButton->activeSelf());
  // The shop is declared after the runtime and so is destroyed first; the guide, which still
  // exists then, must not find it.
  Game::UI::HighlightShop::current = nullptr;
}

}  // namespace
