/*
 * Covers the data that rendering draws from: meshes, materials, quality levels, PNG images,
 * sprites and atlases. Most tests build a resource in memory or from a JSON string, then read it
 * back and try malformed input as well. Mesh and material data report bad input by throwing
 * DataError, whereas the quality table logs an error, returns false and keeps its old contents.
 * Quality levels are static, so the tests that change them call Reset at both ends.
 */
#include <gtest/gtest.h>

#include "engine/reflect/Codec.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Sprite.h"
#include "tests/testing/CaseName.h"
#include "tests/testing/Testing.h"

using namespace engine;
using namespace engine::render;

namespace {

class PrimitiveMesh : public ::testing::TestWithParam<PrimitiveType> {};

// Culling keeps the faces that wind counter-clockwise from the front: each
// triangle's winding must agree with the way its vertex normals point, or the
// surface vanishes from outside.
TEST_P(PrimitiveMesh, TrianglesFaceTheWayTheirNormalsPointAndBoundsFitTheVertices) {
  const MeshPtr& m = Mesh::Primitive(GetParam());
  ASSERT_FALSE(m->indices.empty());
  ASSERT_EQ(m->normals.size(), m->vertices.size());
  for (size_t i = 0; i < m->indices.size(); i += 3) {
    const auto a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
    // The cross product of two edges points out of the side from which the corners run
    // counter-clockwise, and its length is twice the triangle's area.
    const Vector3 face = glm::cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]);
    if (glm::length(face) < 1e-7f) continue;  // degenerate pole triangles
    // The sum is not normalised because just the sign of the dot product matters.
    const Vector3 n = m->normals[a] + m->normals[b] + m->normals[c];
    ASSERT_GT(glm::dot(face, n), 0) << m->name << " triangle " << i / 3;
  }
  // Contains must accept points on the boundary, since the outermost vertices are what define the
  // box.
  for (const auto& v : m->vertices) EXPECT_TRUE(m->bounds().Contains(v));
}

// Indexed by the enum's integer value, so the order must match PrimitiveType; a new primitive
// needs an entry here and in the values below.
const char* const kPrimitiveNames[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};

INSTANTIATE_TEST_SUITE_P(All, PrimitiveMesh,
                         ::testing::Values(PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                           PrimitiveType::Cylinder, PrimitiveType::Plane, PrimitiveType::Quad),
                         [](const auto& info) { return testing_support::CaseName(kPrimitiveNames[int(info.param)]); });

TEST(Mesh, PrimitiveSizesAndMeshesFromData) {
  EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cube)->bounds().size(), Vector3(1, 1, 1));
  EXPECT_NEAR(Mesh::Primitive(PrimitiveType::Capsule)->bounds().size().y, 2.0f, 1e-5f);
  EXPECT_NEAR(Mesh::Primitive(PrimitiveType::Plane)->bounds().size().x, 10.0f, 1e-5f);
  // Equal pointers: a lookup by name returns the shared mesh, not a new copy. An unknown name
  // gives null instead of throwing.
  EXPECT_EQ(Mesh::PrimitiveByName("Sphere"), Mesh::Primitive(PrimitiveType::Sphere));
  EXPECT_EQ(Mesh::PrimitiveByName("Teapot"), nullptr);

  auto m = Mesh::FromJson(R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0,2,1]})", "meshes/tri.json");
  ASSERT_EQ(m->normals.size(), 3u);
  // The corners are taken in the order 0, 2, 1, so the edges are (0,0,1) and (1,0,0). Their cross
  // product is (0,1,0), which faces up; the order 0, 1, 2 would face down.
  EXPECT_NEAR(m->normals[0].y, 1.0f, 1e-6f);  // computed from the winding
  struct Bad {
    const char* json;
    const char* message;
  } bad[] = {
      {R"({"vertices": [[0,0,0]], "triangles": [0,0,5]})", "outside the vertices"},
      {R"({"vertices": [[0,0,0],[1,0,0]], "triangles": [0,1]})", "multiple of three"},
      {R"({"vertices": [[0,0]], "triangles": []})", "[x, y, z]"},
      {R"({"triangles": []})", "no vertices"},
      {"not json", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
  };
  for (const auto& b : bad) {
    try {
      Mesh::FromJson(b.json, "meshes/bad.json");
      // Reached when FromJson did not throw, so input wrongly accepted fails the test.
      ADD_FAILURE() << b.json;
    } catch (const reflect::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
      // The message must name the file as well as the fault, so that whoever edits the data can
      // find it.
      EXPECT_NE(std::string(e.what()).find("meshes/bad.json"), std::string::npos);
    }
  }
}

TEST(Material, PropertiesDefaultsCopiesAndData) {
  Material m("Reveal");
  EXPECT_EQ(m.shader()->name(), "Reveal");
  EXPECT_EQ(m.GetFloat("_Progress"), 0.0f);
  EXPECT_EQ(m.color(), Color::White());
  EXPECT_EQ(m.mainTextureScale(), Vector2(1, 1));
  m.SetFloat("_Progress", 0.4f);
  m.SetMainTextureOffset({0.5f, 0});
  // No queue has been set yet, so this value comes from the shader. Setting 2100 then overrides
  // it, and the copy below must carry the override along.
  EXPECT_EQ(m.renderQueue(), RenderQueue::Transparent);
  m.SetRenderQueue(2100);
  Material copy(m);
  EXPECT_EQ(copy.GetFloat("_Progress"), 0.4f);
  EXPECT_EQ(copy.mainTextureOffset(), Vector2(0.5f, 0));
  EXPECT_EQ(copy.renderQueue(), 2100);
  copy.SetFloat("_Progress", 1);
  EXPECT_EQ(m.GetFloat("_Progress"), 0.4f);  // a copy is its own

  testing_support::LogCapture log;
  Material unknown("No/Such/Shader");
  // Constructing with an unknown shader name logs an error and falls back to Standard, so the
  // material stays usable. The same mistake in data is stricter: FromJson throws.
  EXPECT_EQ(unknown.shader()->name(), "Standard");
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "No/Such/Shader"));
  EXPECT_EQ(Shader::Find("PostEffect/No_Such_Effect"), nullptr);
  ASSERT_NE(Shader::Find("PostEffect/Drawing_Crosshatch"), nullptr);
  EXPECT_TRUE(Shader::Find("PostEffect/Drawing_Crosshatch")->postEffect());
  EXPECT_FALSE(Shader::Find("Standard")->postEffect());
  // The shaders read no keywords, so data that names some is told so.
  EXPECT_THROW(Material::FromJson(R"({"shader": "Standard", "keywords": ["GLOW"]})", "render/materials/Glow.json"),
               reflect::DataError);

  auto fromData = Material::FromJson(
      R"({"shader": "Particles/Additive", "color": [1, 0.5, 0], "floats": {"_Rotation": 30}, "renderQueue": 3100})",
      "render/materials/Fire.json");
  EXPECT_EQ(fromData->shader()->blend(), BlendMode::Additive);
  // A colour given with three components gets an alpha of 1.
  EXPECT_EQ(fromData->color(), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(fromData->GetFloat("_Rotation"), 30.0f);
  EXPECT_THROW(Material::FromJson(R"({"shader": "Nope"})", "x.json"), reflect::DataError);
  // Misspelt keys are refused rather than skipped, so a typo cannot quietly leave the default
  // colour in place.
  EXPECT_THROW(Material::FromJson(R"({"colour": [1, 1, 1]})", "x.json"), reflect::DataError);
  EXPECT_THROW(Material::FromJson(R"({"color": [1, "red", 1]})", "x.json"), reflect::DataError);
  EXPECT_THROW(Material::Load("DoesNotExist"), reflect::DataError);
}

TEST(QualitySettings, TableFromDataHoldsThePresetsAndBadIndicesAreClamped) {
  QualitySettings::Reset();
  // Stops the test here if the table is short, because entries 6 and 9 are indexed next.
  ASSERT_GE(QualitySettings::levels().size(), 10u);
  EXPECT_EQ(QualitySettings::names()[6], "Low");
  EXPECT_EQ(QualitySettings::names()[9], "Ultra");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 6);
  QualitySettings::SetQualityLevel(9);
  EXPECT_EQ(QualitySettings::current().name, "Ultra");
  testing_support::LogCapture log;
  QualitySettings::SetQualityLevel(42);
  // 42 is pulled back to the last level, 9, and -3 goes up to 0; each leaves one warning, which
  // makes the two counted below.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 9);
  QualitySettings::SetQualityLevel(-3);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 2);
  // A broken table is reported and the working one stays.
  EXPECT_FALSE(QualitySettings::Load(R"({"levels": [{"name": "Only"}]})", "render/Quality.json"));
  EXPECT_FALSE(QualitySettings::Load(R"({"levels": [{"name": "A", "pixelLightCount": "many"}]})", "q.json"));
  EXPECT_FALSE(QualitySettings::Load("{", "q.json"));
  // One error for each of the three failed loads: a lone level, text where a number belongs, and
  // cut-off JSON.
  EXPECT_EQ(log.Count(engine::log::Level::Error), 3);
  EXPECT_EQ(QualitySettings::names()[9], "Ultra");
  QualitySettings::Reset();
}

TEST(QualitySettings, LevelsCarryShadowTextureAndEffectDetailAndUnknownKeysAreNamed) {
  QualitySettings::Reset();
  // The shipped presets: the lowest draws no shadows and no image effects, the highest both.
  EXPECT_EQ(QualitySettings::levels()[6].shadowResolution, 0);
  EXPECT_FALSE(QualitySettings::levels()[6].imageEffects);
  EXPECT_GT(QualitySettings::levels()[9].shadowResolution, 0);
  EXPECT_TRUE(QualitySettings::levels()[9].imageEffects);
  EXPECT_EQ(QualitySettings::levels()[9].pixelLightCount, 8);

  std::string table = R"({"levels": [)";
  // Builds ten levels, L0 to L9, because a shorter table was refused in the test above. The values
  // 1500 and 9 are deliberately out of line, to show how they are corrected.
  for (int i = 0; i < 10; ++i)
    table += std::string(i ? "," : "") + R"({"name": "L)" + std::to_string(i) +
             R"(", "shadowResolution": 1500, "shadowDistance": 35, "softShadows": false, "textureLimit": 9})";
  ASSERT_TRUE(QualitySettings::Load(table + "]}", "q.json"));
  const QualityLevel& l = QualitySettings::levels()[3];
  EXPECT_EQ(l.shadowResolution, 2048);  // rounded up to a power of two
  EXPECT_EQ(l.shadowDistance, 35);
  EXPECT_FALSE(l.softShadows);
  // The limit counts halvings: four of them leave 1/16 of the size, so 9 is cut to 4.
  EXPECT_EQ(l.textureLimit, 4);  // at most a sixteenth
  EXPECT_TRUE(l.imageEffects);   // left out: the default

  testing_support::LogCapture log;
  EXPECT_FALSE(
      QualitySettings::Load(R"({"levels": [{"name": "Fast", "drawDistanceScale": 0.7}]})", "render/Quality.json"));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "render/Quality.json"));
  // The message gives the level's name and the offending key, not merely the file.
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "level \"Fast\": unknown key \"drawDistanceScale\""));
  EXPECT_FALSE(QualitySettings::Load(R"({"levels": [{"name": "Fast", "softShadows": 3}]})", "q.json"));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "softShadows"));
  // 35 is the value from the table built here, so the failed loads neither replaced it nor fell
  // back to the presets.
  EXPECT_EQ(QualitySettings::levels()[3].shadowDistance, 35);  // the working table stays
  QualitySettings::Reset();
}

// PNG stores rows from the top down while a texture counts them from the bottom, so both
// directions must flip. Marking opposite corners in different colours exposes a flip missed on one
// side.
TEST(Png, EncodeDecodeKeepsRowsBottomToTop) {
  auto t = Texture::Create(3, 2);
  t->SetPixel(0, 0, Color::Red());    // bottom-left
  t->SetPixel(2, 1, Color::Blue());   // top-right
  const auto bytes = EncodePng(*t);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes[1], 'P');
  std::string error;
  auto back = DecodePng(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->GetPixel(0, 0), Color::Red());
  EXPECT_EQ(back->GetPixel(2, 1), Color::Blue());
  // Comparing the whole buffer also covers the pixels that were left clear.
  EXPECT_EQ(back->pixels(), t->pixels());
  const std::uint8_t junk[] = {1, 2, 3};
  EXPECT_EQ(DecodePng(junk, sizeof junk, &error), nullptr);
  EXPECT_FALSE(error.empty());
  // An empty image yields no bytes, and its null pixel pointer must not be read.
  EXPECT_TRUE(EncodePng(0, 0, nullptr).empty());
  testing_support::LogCapture log;
  // Failing to open the file is reported through the return value and the log, not by an
  // exception.
  EXPECT_FALSE(WritePng("/nonexistent-folder/x.png", 3, 2, t->pixels().data()));
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "/nonexistent-folder/x.png"));
  // Headless there is no frame to capture.
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  EXPECT_FALSE(CaptureScreen(1, px, w, h));
}

TEST(Sprite, RegionsCopiesIconsAndAtlases) {
  auto tex = Texture::Create(8, 8);
  tex->SetPixel(5, 6, Color::Green());
  auto s = Sprite::Create(tex, {4, 4, 8, 8}, {0, 0});  // reaches past the texture: cut to it
  // Asked for 8 by 8 from (4, 4) in an 8 by 8 texture, the sprite keeps 4 by 4. Its UVs are the
  // same numbers over 8, hence 0.5 throughout.
  EXPECT_EQ(s->rect(), (ScreenRect{4, 4, 4, 4}));
  EXPECT_EQ(s->uvRect(), (ScreenRect{0.5f, 0.5f, 0.5f, 0.5f}));
  auto copy = s->CopyToTexture();
  EXPECT_EQ(copy->width(), 4);
  // Sprite coordinates start at its own corner: (5, 6) in the texture less (4, 4) is (1, 2).
  EXPECT_EQ(copy->GetPixel(1, 2), Color::Green());

  auto a = GenerateIcon("Pistol", 16, Color::Red()), b = GenerateIcon("Rifle", 16, Color::Blue());
  EXPECT_EQ(a->GetPixel(0, 0).a, 0.0f);  // rounded corner
  EXPECT_EQ(a->GetPixel(8, 1).a, 1.0f);
  Atlas atlas = PackAtlas({a, b, Texture::Solid(30, 4, Color::White())}, 40, 2);
  ASSERT_EQ(atlas.sprites.size(), 3u);
  // Every sprite shows its own source pixels from the shared texture.
  const TexturePtr sources[] = {a, b};
  for (int i = 0; i < 2; ++i) {
    auto back = atlas.sprites[i]->CopyToTexture();
    // Exact equality shows that packing neither blends neighbouring icons together nor alters
    // their transparent corners.
    EXPECT_EQ(back->pixels(), sources[i]->pixels()) << i;
    EXPECT_EQ(atlas.sprites[i]->texture(), atlas.texture);
  }
  // The wide one did not fit the first row of 40 px.
  EXPECT_GT(atlas.sprites[2]->rect().y, atlas.sprites[0]->rect().y);
}

}  // namespace
