// The tool-window layout: rows with a fixed label column, groups, boxes,
// grids, drop-downs, scroll views, windows placed every frame and skins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/app/Application.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/reflect/Codec.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Draws one "Tools" window every frame, with whatever the test puts in `body` as its content. A
// test lets a frame run and then checks the rects its lambda copied out with LastItemRect. Those
// lambdas hold references to the test's locals, so no frame may run once the test function has
// returned.
class GuiLayout : public ::testing::Test {
 protected:
  Runtime rt;
  int callback = 0;
  std::function<void()> body;
  // Read afresh by the callback each frame, so a test moves the window by changing this.
  gui::GuiRect window{100, 100, 400, 400};
  void SetUp() override {
    callback = gui::AddCallback([this] {
      // `body` is empty until a test assigns it, and calling an empty std::function throws, hence
      // the check. EndWindow runs whether or not BeginWindow returned true.
      if (gui::BeginWindow("Tools", window, nullptr, gui::Placement::EveryFrame) && body) body();
      gui::EndWindow();
    });
  }
  // The callback captures `this`, so it must go before the fixture is destroyed.
  void TearDown() override { gui::RemoveCallback(callback); }
  // Flips y, since the mouse counts from the bottom: on a screen 720 high, 100 from the top
  // becomes 620. It also runs a frame, so the widgets have seen the pointer in its new place
  // before a button changes.
  void MouseAt(float x, float yFromTop) {
    Input::InjectMouseMove({x, static_cast<float>(app::Application::ScreenHeight()) - yFromTop});
    rt.Step();
  }
  // One frame per change: a click is Press(true) and then Press(false), never both in the same
  // frame.
  void Press(bool down) {
    Input::InjectMouseButton(0, down);
    rt.Step();
  }
  static void Centre(const gui::GuiRect& r, float& x, float& y) {
    x = r.x + r.width * 0.5f;
    y = r.y + r.height * 0.5f;
  }
};

TEST_F(GuiLayout, RowsPutTheirWidgetsInOneColumnWhateverTheLabelsLength) {
  gui::GuiRect a, b, box, after;
  float speed = 1, far = 300;
  body = [&] {
    gui::RowLabel("Speed", 120);
    gui::Slider("##speed", speed, 0, 5);
    a = gui::LastItemRect();
    gui::RowLabel("Far clip plane distance", 120);
    gui::Slider("##far", far, 100, 650);
    b = gui::LastItemRect();
    gui::Separator();
    gui::BoxRow("Loading", 50);
    box = gui::LastItemRect();
    gui::Text("after");
    after = gui::LastItemRect();
  };
  rt.StepFrames(2);
  EXPECT_FLOAT_EQ(a.x, b.x) << "one column for every row";
  // The window starts at x = 100, so with a label column of 120 the sliders must begin between 220
  // and 240. That leaves up to 20 pixels for padding and spacing.
  EXPECT_GT(a.x, window.x + 120) << "right of the label column";
  EXPECT_LT(a.x, window.x + 140);
  EXPECT_GT(b.y, a.y) << "rows go down";
  EXPECT_FLOAT_EQ(box.height, 50);
  EXPECT_GT(after.y, box.y + 50 - 1) << "the next widget goes below the box";
  EXPECT_LT(after.x, a.x) << "and back at the left after the rows";
}

TEST_F(GuiLayout, HorizontalGroupsRunLeftToRightAndNestColumnsInside) {
  gui::GuiRect r[4], below;
  body = [&] {
    gui::BeginHorizontal();
    gui::WindowButton("One");
    r[0] = gui::LastItemRect();
    gui::BeginGroup();
    gui::WindowButton("Two");
    r[1] = gui::LastItemRect();
    gui::WindowButton("Three");
    r[2] = gui::LastItemRect();
    gui::EndGroup();
    gui::WindowButton("Four");
    r[3] = gui::LastItemRect();
    gui::EndHorizontal();
    gui::WindowButton("Below");
    below = gui::LastItemRect();
  };
  rt.StepFrames(2);
  EXPECT_FLOAT_EQ(r[1].y, r[0].y);
  // The one pixel taken off lets neighbours touch or round without failing the check.
  EXPECT_GT(r[1].x, r[0].x + r[0].width - 1);
  EXPECT_FLOAT_EQ(r[2].x, r[1].x) << "a column inside the row";
  EXPECT_GT(r[2].y, r[1].y);
  EXPECT_FLOAT_EQ(r[3].y, r[0].y);
  EXPECT_GT(r[3].x, r[2].x + r[2].width - 1) << "after the whole column";
  EXPECT_FLOAT_EQ(below.x, r[0].x);
  EXPECT_GT(below.y, r[2].y + r[2].height - 1) << "below the row's tallest part";
}

TEST_F(GuiLayout, AWindowPlacedEveryFrameFollowsItsRect) {
  gui::GuiRect first;
  body = [&] {
    gui::Text("x");
    first = gui::LastItemRect();
  };
  rt.StepFrames(2);
  const float x0 = first.x, y0 = first.y;
  window.x += 50;
  window.y += 30;
  // One frame is enough: the callback passes the changed rect to BeginWindow, and the text inside
  // shifts by the same 50 and 30.
  rt.Step();
  EXPECT_FLOAT_EQ(first.x, x0 + 50);
  EXPECT_FLOAT_EQ(first.y, y0 + 30);
}

TEST_F(GuiLayout, ASelectionGridPicksTheCellClickedAndKeepsItOtherwise) {
  const std::vector<std::string> cells = {"Low", "Medium", "High", "Ultra"};
  int selected = 0;
  std::vector<gui::GuiRect> rects;
  body = [&] {
    gui::Text("quality");
    const gui::GuiRect top = gui::LastItemRect();
    // The grid keeps no choice for the caller: the index goes in and the returned one is stored
    // for the next frame. Cells are numbered along the rows, so with two columns the lower-right
    // one is 1 * 2 + 1 = 3.
    selected = gui::SelectionGrid("quality", selected, cells, 2);
    const gui::GuiRect grid = gui::LastItemRect();
    rects = {top, grid};
  };
  rt.StepFrames(2);
  ASSERT_EQ(rects.size(), 2u);
  const gui::GuiRect g = rects[1];
  // Two columns, two rows: the lower-right cell is "Ultra".
  MouseAt(g.x + g.width * 0.75f, g.y + g.height * 0.75f);
  Press(true);
  Press(false);
  EXPECT_EQ(selected, 3);
  // 60 pixels below the grid's lower edge, so no cell is under the pointer.
  MouseAt(g.x + g.width * 0.75f, g.y + g.height + 60);
  Press(true);
  Press(false);
  EXPECT_EQ(selected, 3) << "a click elsewhere keeps the choice";
  MouseAt(g.x + g.width * 0.25f, g.y + g.height * 0.25f);
  Press(true);
  Press(false);
  EXPECT_EQ(selected, 0);
}

TEST_F(GuiLayout, ADropDownPicksTheItemReleasedOverInOnePressOrAfterAClick) {
  const std::vector<std::string> items = {"Day", "Dusk", "Night"};
  // `changes` counts the frames in which DropDown returned true, so the checks also prove that a
  // pick is reported once and not on every later frame.
  int selected = 0, changes = 0;
  gui::GuiRect button;
  body = [&] {
    if (gui::DropDown("##time", selected, items)) ++changes;
    button = gui::LastItemRect();
  };
  rt.StepFrames(2);
  float x, y;
  Centre(button, x, y);
  // The list opens under the button: padding 8, rows of 13 + 4 pixels.
  const float bottom = button.y + button.height;
  // The final 6 lands inside the 13-pixel row and not in the gap after it. Item 1 is aimed at
  // bottom + 31 and item 2 at bottom + 48.
  auto itemY = [&](int i) { return bottom + 8 + 17.0f * i + 6; };
  MouseAt(x, y);
  Press(true);
  MouseAt(x, itemY(2));
  // A second frame with the pointer resting on the item while the button is still held, before the
  // release that picks it.
  MouseAt(x, itemY(2));
  Press(false);
  EXPECT_EQ(selected, 2) << "press, drag, release";
  EXPECT_EQ(changes, 1);
  rt.Step();
  // A plain click opens it and leaves it open; a click on an item picks it.
  MouseAt(x, y);
  Press(true);
  Press(false);
  EXPECT_EQ(selected, 2);
  MouseAt(x, itemY(1));
  Press(true);
  Press(false);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(changes, 2);
}

TEST_F(GuiLayout, AScrollViewTakesAnOffsetFromItsCallerAndReportsItBack) {
  // Carries the offset both ways: the test writes the one it wants, and after the frames it holds
  // the one the view used.
  Vector2 scroll{0, 0};
  gui::GuiRect firstRow;
  body = [&] {
    gui::BeginScrollView("list", {0, 120}, scroll);
    for (int i = 0; i < 40; ++i) {
      gui::Text("row");
      if (i == 0) firstRow = gui::LastItemRect();
    }
    gui::EndScrollView();
  };
  rt.StepFrames(2);
  const float top = firstRow.y;
  scroll.y = 100;
  rt.StepFrames(2);
  // Scrolling down by 100 moves the content up by the same amount, so the first row's y falls by
  // 100.
  EXPECT_NEAR(firstRow.y, top - 100, 0.5f);
  EXPECT_FLOAT_EQ(scroll.y, 100) << "the offset the view took, reported back";
  scroll.y = 1e6f;
  rt.StepFrames(2);
  // The largest offset is the content's height less the visible 120. If a row took 17 pixels, 40
  // rows would make 680 and the limit 560, well within the bounds of 400 and 1000.
  EXPECT_LT(scroll.y, 1000) << "clamped to the content, and reported back clamped";
  EXPECT_GT(scroll.y, 400);
}

TEST_F(GuiLayout, ASkinsLabelStyleGivesItsFontSize) {
  gui::Skin skin;
  skin.labels.push_back({"title", 26, Color::Red()});
  gui::GuiRect plain, title;
  body = [&] {
    // The push is undone by PopSkin within the same frame, so the skin covers just these two
    // texts. The plain one must stay under 20 high, which shows that the 26 belongs to the named
    // style alone.
    gui::PushSkin(skin);
    gui::Text("plain");
    plain = gui::LastItemRect();
    gui::StyledText("title", "Title");
    title = gui::LastItemRect();
    gui::PopSkin();
  };
  rt.StepFrames(2);
  EXPECT_FLOAT_EQ(title.height, 26);
  EXPECT_LT(plain.height, 20);
}

TEST(GuiSkin, TheShippedToolsSkinLoads) {
  const gui::Skin s = gui::Skin::Load("Tools");
  ASSERT_NE(s.FindLabel("title"), nullptr);
  EXPECT_GT(s.FindLabel("title")->fontSize, 0);
  // An unknown style name gives a null pointer, not a default style, so callers have to check.
  EXPECT_EQ(s.FindLabel("nothing"), nullptr);
}

TEST(GuiSkin, LoadsFromDataAndNamesAnUnknownKeyWithItsFile) {
  // The data path is shared by the whole process. It is kept here and put back at the end so that
  // later tests find the shipped data again.
  const std::string data = app::Application::DataPath();
  // The process id keeps test runs going on at the same time out of each other's directories.
  const auto dir = std::filesystem::temp_directory_path() / ("bayside-skin-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "ui" / "skins");
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete before Load reads it.
  std::ofstream(dir / "ui" / "skins" / "Tools.json")
      << R"({ "text": [1, 1, 0], "fontSize": 16, "labels": [ { "name": "title", "fontSize": 24 } ] })";
  std::ofstream(dir / "ui" / "skins" / "Bad.json") << R"({ "labels": [ { "name": "title", "size": 24 } ] })";
  app::Application::SetDataPath(dir.string());
  const gui::Skin s = gui::Skin::Load("Tools");
  EXPECT_EQ(s.text.b, 0);
  EXPECT_EQ(s.fontSize, 16);
  ASSERT_NE(s.FindLabel("title"), nullptr);
  EXPECT_EQ(s.FindLabel("title")->fontSize, 24);
  EXPECT_EQ(s.FindLabel("title")->color.g, 1) << "a label style takes the skin's text colour";
  try {
    gui::Skin::Load("Bad");
    // ADD_FAILURE records the failure without returning, unlike FAIL, so the data path is still
    // restored and the directory removed.
    ADD_FAILURE() << "an unknown key was read";
  } catch (const reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("ui/skins/Bad.json"), std::string::npos) << what;
    EXPECT_NE(what.find("size"), std::string::npos) << what;
  }
  EXPECT_THROW(gui::Skin::Load("Missing"), reflect::DataError);
  app::Application::SetDataPath(data);
  std::filesystem::remove_all(dir);
}

}  // namespace
