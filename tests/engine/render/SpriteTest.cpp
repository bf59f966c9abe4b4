// A sprite renderer's quad and material follow whatever changed since the last
// frame, and a sprite drawn unchanged is not rebuilt.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using namespace engine::render;

namespace {

// One way to alter a sprite between two frames, with the effect expected on its mesh. The list at
// the end of the file turns each entry into a test.
struct Change {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  // The second argument is a spare sprite with a different texture and size, for the case that
  // swaps sprites.
  std::function<void(SpriteRenderer&, SpritePtr& other)> apply;
  // False also for a change of colour: the tint is carried by the material, so the vertices need
  // no rebuild.
  bool meshChanges;
};

class SpriteChanges : public ::testing::TestWithParam<Change> {};

// Collects once to build the quad, applies the change, collects again, and then compares the
// result with a second renderer that has no earlier state to reuse.
TEST_P(SpriteChanges, TheCollectedQuadAndMaterialFollowTheChange) {
  Runtime rt;
  Camera* camera = rt.world().CreateObject("Camera")->AddComponent<Camera>();
  SceneObject* o = rt.world().CreateObject("Icon");
  o->transform()->SetPosition({1, 2, 3});
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Create(Texture::Create(64, 32, nullptr, FilterMode::Bilinear, "A"), {0, 0, 64, 32});
  SpritePtr other = Sprite::Create(Texture::Create(16, 16, nullptr, FilterMode::Bilinear, "B"), {0, 0, 16, 16});
  DrawList list;
  sr->Collect(*camera, list);
  ASSERT_EQ(list.items.size(), 1u);
  // The pointer is read again after the list is cleared and refilled, so the test relies on the
  // renderer keeping this mesh and updating it in place.
  const Mesh* mesh = list.items[0].mesh;
  const std::uint64_t version = mesh->version();

  GetParam().apply(*sr, other);
  list.Clear();
  sr->Collect(*camera, list);
  ASSERT_EQ(list.items.size(), 1u);
  // Checked in both directions: a rebuild that was missed fails, and so does one that was not
  // needed.
  EXPECT_EQ(mesh->version() != version, GetParam().meshChanges);

  // Whatever was kept must be what a sprite built from scratch draws.
  SceneObject* fresh = rt.world().CreateObject("Fresh");
  // Everything a case may alter has to be copied to the reference object. A new case that touches
  // another property needs a line here, or the two sprites would differ for the wrong reason.
  fresh->transform()->SetPosition(o->transform()->position());
  fresh->transform()->SetRotation(o->transform()->rotation());
  fresh->transform()->SetLocalScale(o->transform()->localScale());
  auto* ref = fresh->AddComponent<SpriteRenderer>();
  ref->sprite = sr->sprite;
  ref->color = sr->color;
  ref->billboard = sr->billboard;
  ref->flipX = sr->flipX;
  ref->flipY = sr->flipY;
  DrawList want;
  ref->Collect(*camera, want);
  ASSERT_EQ(want.items.size(), 1u);
  EXPECT_EQ(mesh->vertices, want.items[0].mesh->vertices);
  EXPECT_EQ(mesh->uv, want.items[0].mesh->uv);
  EXPECT_EQ(mesh->normals, want.items[0].mesh->normals);
  const Material* mat = list.items[0].material;
  EXPECT_EQ(mat->mainTexture(), sr->sprite->texture());
  EXPECT_EQ(mat->color(), sr->color);
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, SpriteChanges,
    ::testing::Values(Change{"Nothing", [](SpriteRenderer&, SpritePtr&) {}, false},
                      Change{"RewrittenInPlace",
                             [](SpriteRenderer& s, SpritePtr&) {
                               // The same position the test body gave the object. Writing an equal
                               // value must not count as a change, so the two places have to
                               // agree.
                               s.transform()->SetPosition({1, 2, 3});
                             },
                             false},
                      Change{"Moved",
                             [](SpriteRenderer& s, SpritePtr&) {
                               s.transform()->SetPosition({4, 0, 3});
                             },
                             true},
                      Change{"Scaled",
                             [](SpriteRenderer& s, SpritePtr&) {
                               s.transform()->SetLocalScale({2, 2, 2});
                             },
                             true},
                      Change{"Turned",
                             [](SpriteRenderer& s, SpritePtr&) {
                               // A billboard turns to face the camera, so the object's own
                               // rotation would not show in the quad while this is on.
                               s.billboard = false;
                               // The angles are written in degrees and converted, as the
                               // quaternion constructor takes Euler angles in radians.
                               s.transform()->SetRotation(Quaternion(glm::radians(Vector3(90, 30, 0))));
                             },
                             true},
                      Change{"Flipped", [](SpriteRenderer& s, SpritePtr&) { s.flipX = true; }, true},
                      Change{"OtherSprite", [](SpriteRenderer& s, SpritePtr& other) { s.sprite = other; }, true},
                      Change{"Recoloured", [](SpriteRenderer& s, SpritePtr&) { s.color = Color(1, 0, 0, 0.5f); },
                             false}),
    [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

}  // namespace
