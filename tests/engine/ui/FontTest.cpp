// Fonts by name from data/fonts/fonts.json, and texts drawn in them with an
// outline and a shadow.
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/app/Application.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "tests/testing/Testing.h"

namespace uitest {
namespace {

// One font lookup and what it must give: the sample character has to have a glyph, and the file
// text may match a directory as well as a file name.
struct FontCase {
  const char* name;
  char32_t sample;
  const char* file;  // part of the font file's path
};

// GoogleTest picks this up when it prints a parameter, so a failure shows the font's name instead
// of raw bytes.
void PrintTo(const FontCase& c, std::ostream* os) { *os << (*c.name ? c.name : "default"); }

class NamedFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(NamedFont, ComesFromTheDebianFontNamedInData) {
  const FontCase& c = GetParam();
  Font& f = Font::Named(c.name);
  ASSERT_TRUE(f.loaded());
  EXPECT_NE(f.path().find(c.file), std::string::npos) << f.path();
  EXPECT_TRUE(f.HasGlyph(c.sample));
  EXPECT_TRUE(f.GetGlyph(c.sample, 24, 24).visible);
}

// The last argument names the tests. GoogleTest rejects empty names, so the case without a name
// becomes "Default".
INSTANTIATE_TEST_SUITE_P(Fonts, NamedFont,
                         ::testing::Values(FontCase{"Latin", U'A', "DejaVuSans.ttf"},
                                           FontCase{"Cyrillic", U'Ж', "dejavu"}, FontCase{"CJK", U'城', "wqy"},
                                           FontCase{"", U'城', "wqy"}),
                         [](const auto& i) { return std::string(*i.param.name ? i.param.name : "Default"); });

TEST(FontNames, AnUnknownNameIsLoggedOnceAndTheDefaultStandsIn) {
  // Capture starts before the first lookup, which logs the error. The second lookup must add none,
  // so the count stays 1.
  testing_support::LogCapture log;
  Font& f = Font::Named("Klingon");
  EXPECT_EQ(&f, &Font::Default());
  EXPECT_EQ(&Font::Named("Klingon"), &Font::Default());
  EXPECT_EQ(log.Count(engine::log::Level::Error), 1);
  EXPECT_TRUE(log.Contains("Klingon"));
}

TEST(FontSettings, AnUnknownKeyIsReportedWithTheFileAndTheKey) {
  const std::string data = app::Application::DataPath();
  // The process id keeps test runs going on at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("bayside-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "fonts");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // settings are read.
  std::ofstream(dir / "fonts" / "fonts.json") << R"({ "fonts": { "Latin": { "family": "DejaVu Sans", "size": 12 } } })";
  app::Application::SetDataPath(dir.string());
  Font::ReloadSettings();
  // Started after the reload, yet it catches the errors: the file is read when ResolvePath first
  // needs it.
  testing_support::LogCapture log;
  int index = 0;
  Font::ResolvePath("Latin", index);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "fonts/fonts.json"));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "\"size\""));
  // The data path and font settings are shared by the whole process, so both are put back before
  // the directory goes. The path must come first, or the reload would use the temporary file.
  app::Application::SetDataPath(data);
  Font::ReloadSettings();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(Font::Gui().font, "CJK") << "the shipped settings read again";
}

TEST_F(UiFixture, ATextDrawsItsShadowThenItsOutlineUnderItsGlyphsInItsOwnFont) {
  RectTransform* r = Make("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 60});
  auto* t = r->gameObject()->AddComponent<Text>();
  t->text = "Hi";
  t->font = "Latin";
  t->fontSize = 30;
  t->color = Color::White();
  Layout();
  // Baseline without effects: one quad for each of the two letters, whose positions the styled
  // mesh is measured against.
  GraphicMesh plain;
  t->Populate(plain);
  ASSERT_EQ(plain.quads.size(), 2u);
  EXPECT_EQ(plain.texture, Font::Named("Latin").atlas()) << "glyphs from the text's own font";
  EXPECT_NE(plain.texture, Font::Default().atlas());

  t->outlineWidth = 2;
  t->outlineColor = Color::Black();
  t->shadowOffset = {3, -3};
  t->shadowColor = {0, 0, 1, 0.5f};
  GraphicMesh styled;
  t->Populate(styled);
  // One shadow copy, four outline copies and the glyphs, two quads each, make 12: quads 0 and 1
  // are shadow, 2 to 9 outline, 10 and 11 glyphs.
  ASSERT_EQ(styled.quads.size(), 2u * (1 + 4 + 1));
  const Vector2 at = plain.quads[0].position[0];
  EXPECT_EQ(styled.quads[0].color[0].b, 1.f) << "the shadow first, under everything";
  EXPECT_NEAR(styled.quads[0].position[0].x, at.x + 3, 0.01f);
  EXPECT_NEAR(styled.quads[0].position[0].y, at.y - 3, 0.01f);
  for (size_t i = 2; i < 10; ++i) EXPECT_EQ(styled.quads[i].color[0].r, 0.f) << "outline quad " << i;
  // Only the distance is checked, so the outline copies may come in either direction first.
  EXPECT_NEAR(std::abs(styled.quads[2].position[0].x - at.x), 2, 0.01f);
  EXPECT_EQ(styled.quads[10].color[0].r, 1.f) << "the glyphs last, on top";
  EXPECT_NEAR(styled.quads[10].position[0].x, at.x, 0.01f);
}

}  // namespace
}  // namespace uitest
