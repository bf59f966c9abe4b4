// Body slots on a small body of two bones: finding, swapping, hiding, and one
// body's look put on another built alike.
#include <gtest/gtest.h>

#include "engine/object/Behaviour.h"
#include "engine/object/World.h"
#include "engine/render/BodySlot.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace engine;
using render::BodySlot;
using render::FindSlot;
using render::PrimitiveType;

// Handles MakeBody returns. The anchor is kept apart from the root so that a test can hang
// accessories from it directly.
struct Body {
  SceneObject* root;
  SceneObject* hatAnchor;
};

// Two arm parts in one slot, a head part, and a hat anchor with an accessory on it.
Body MakeBody(World& w) {
  SceneObject* root = w.CreateObject("Body");
  for (const char* side : {"Left", "Right"}) {
    // The bone carries no slot. The part under it does, so a test tells left from right by the
    // name of the part's parent.
    SceneObject* bone = w.CreateObject(std::string(side) + "Arm", root->transform());
    SceneObject* part = CreatePrimitive(PrimitiveType::Cube, Color(0.5f, 0.5f, 0.5f), bone->transform());
    // Both parts take the same slot name, so one lookup returns two entries, left at index 0 and
    // right at index 1.
    part->AddComponent<BodySlot>()->slot = "Arms";
  }
  SceneObject* head = CreatePrimitive(PrimitiveType::Sphere, Color(0.6f, 0.6f, 0.6f), root->transform());
  head->AddComponent<BodySlot>()->slot = "Head";
  // A bare object without mesh or renderer, unlike the primitives above, so the Hat slot starts
  // with nothing of its own to draw.
  SceneObject* hat = w.CreateObject("HatPlaceholder", head->transform());
  hat->AddComponent<BodySlot>()->slot = "Hat";
  return {root, hat};
}

// Adds no behaviour of its own; it stands for a script on an accessory, to show whether hiding a
// slot also stops scripts.
class Feather : public Behaviour {};

TEST(BodySlot, ASlotIsFoundByNameWithAllItsPartsInOrder) {
  World w;
  Body b = MakeBody(w);
  auto arms = FindSlot(b.root, "Arms");
  ASSERT_EQ(arms.size(), 2u);
  EXPECT_EQ(arms[0]->transform()->parent()->gameObject()->name, "LeftArm");
  EXPECT_EQ(arms[1]->transform()->parent()->gameObject()->name, "RightArm");
  // An unknown name and a null root both give an empty list, so a caller can loop over the result
  // without checking first.
  EXPECT_TRUE(FindSlot(b.root, "Tail").empty());
  EXPECT_TRUE(FindSlot(nullptr, "Arms").empty());
  // Names come once each, in the order first met: the parts read Arms, Arms, Head, Hat and give
  // three names.
  EXPECT_EQ(render::SlotNames(b.root), (std::vector<std::string>{"Arms", "Head", "Hat"}));
  b.root->SetActive(false);
  EXPECT_EQ(FindSlot(b.root, "Arms").size(), 2u) << "an inactive body is dressed too";
}

TEST(BodySlot, MeshMaterialAndVisibilityChangeOnEveryPartOfTheSlot) {
  World w;
  Body b = MakeBody(w);
  const auto sphere = render::Mesh::Primitive(PrimitiveType::Sphere);
  auto red = render::Material::Create("Standard");
  red->SetColor(Color(1, 0, 0));
  // Read before the swap, since the check further down compares the scale after it with this
  // value.
  const Vector3 scale = FindSlot(b.root, "Arms")[0]->transform()->localScale();
  ASSERT_TRUE(render::SetSlotMesh(b.root, "Arms", sphere));
  ASSERT_TRUE(render::SetSlotMaterial(b.root, "Arms", red));
  for (BodySlot* arm : FindSlot(b.root, "Arms")) {
    EXPECT_EQ(arm->GetComponent<MeshFilter>()->mesh, sphere);
    // The whole material list is compared, so the part must end with exactly one entry, the shared
    // red itself and not a copy.
    EXPECT_EQ(arm->GetComponent<MeshRenderer>()->sharedMaterials, std::vector<render::MaterialPtr>{red});
  }
  EXPECT_EQ(FindSlot(b.root, "Arms")[0]->transform()->localScale(), scale) << "the part keeps its place and size";
  // A renderer that tints its own copy leaves the shared material as it was.
  FindSlot(b.root, "Arms")[0]->GetComponent<MeshRenderer>()->material()->SetColor(Color(0, 1, 0));
  EXPECT_EQ(red->color(), Color(1, 0, 0));
  // The other arm still points at the shared material, so the tint stayed with one renderer.
  EXPECT_EQ(FindSlot(b.root, "Arms")[1]->material(), red);

  ASSERT_TRUE(render::SetSlotVisible(b.root, "Arms", false));
  for (BodySlot* arm : FindSlot(b.root, "Arms")) {
    EXPECT_FALSE(arm->visible());
    EXPECT_FALSE(arm->GetComponent<MeshRenderer>()->enabled());
    // Hiding works through the renderer's enabled flag; the object itself stays active.
    EXPECT_TRUE(arm->gameObject()->activeInHierarchy());
  }
  EXPECT_TRUE(FindSlot(b.root, "Head")[0]->visible()) << "other slots stay";
  // A slot name that matches no part makes the setter return false.
  EXPECT_FALSE(render::SetSlotMesh(b.root, "Tail", sphere));
}

TEST(BodySlot, AnAnchorHidesWhatHangsFromItAndDrawsAMeshGivenToIt) {
  World w;
  Body b = MakeBody(w);
  BodySlot* hat = FindSlot(b.root, "Hat")[0];
  // An anchor with no renderer reports null for mesh and material, yet counts as visible until it
  // is hidden.
  EXPECT_EQ(hat->mesh(), nullptr);
  EXPECT_EQ(hat->material(), nullptr);
  EXPECT_TRUE(hat->visible());
  SceneObject* cap = CreatePrimitive(PrimitiveType::Cylinder, Color(0, 0, 1), b.hatAnchor->transform());
  auto* feather = cap->AddComponent<Feather>();
  // A flash the accessory shows only now and then: off before the hat is hidden.
  SceneObject* flash = CreatePrimitive(PrimitiveType::Quad, Color(1, 1, 0), cap->transform());
  flash->GetComponent<MeshRenderer>()->SetEnabled(false);

  hat->SetVisible(false);
  EXPECT_FALSE(hat->visible());
  EXPECT_FALSE(cap->GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(feather->isActiveAndEnabled()) << "only drawing stops";

  // Given a mesh while hidden, it stays hidden until shown.
  const auto cube = render::Mesh::Primitive(PrimitiveType::Cube);
  // The anchor has no renderer yet, so this call has to add one, and the new one must take over
  // the hidden state.
  hat->SetMesh(cube);
  EXPECT_EQ(hat->mesh(), cube);
  ASSERT_NE(hat->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_FALSE(hat->GetComponent<MeshRenderer>()->enabled());
  // Showing restores what hiding changed instead of enabling every renderer below: the cap goes
  // on, off, on, while the flash was off before and remains off.
  hat->SetVisible(true);
  EXPECT_TRUE(hat->GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(cap->GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(flash->GetComponent<MeshRenderer>()->enabled()) << "shown again, the flash stays as it was";
}

TEST(BodySlot, CopyDressPutsOneBodysLookOnAnotherPartByPart) {
  World w;
  Body from = MakeBody(w);
  Body to = MakeBody(w);
  const auto capsule = render::Mesh::Primitive(PrimitiveType::Capsule);
  auto gold = render::Material::Create("Standard");
  // Only index 1 changes, so the arms now differ and a copy that spread one part's mesh over the
  // whole slot would be caught.
  FindSlot(from.root, "Arms")[1]->SetMesh(capsule);  // the right arm only
  render::SetSlotMaterial(from.root, "Head", gold);
  // Hidden first and given a mesh second, so the source anchor holds both a mesh and a hidden
  // state for the copy to carry over.
  render::SetSlotVisible(from.root, "Hat", false);
  render::SetSlotMesh(from.root, "Hat", capsule);
  // A slot the copy does not have is left alone, and one it alone has too.
  SceneObject* tail = CreatePrimitive(PrimitiveType::Cube, Color(1, 1, 1), to.root->transform());
  tail->AddComponent<BodySlot>()->slot = "Tail";
  const auto tailMesh = tail->GetComponent<MeshFilter>()->mesh;

  render::CopyDress(from.root, to.root);
  const auto leftMesh = FindSlot(from.root, "Arms")[0]->mesh();
  EXPECT_EQ(FindSlot(to.root, "Arms")[0]->mesh(), leftMesh);
  EXPECT_EQ(FindSlot(to.root, "Arms")[1]->mesh(), capsule);
  EXPECT_EQ(FindSlot(to.root, "Head")[0]->material(), gold);
  BodySlot* hat = FindSlot(to.root, "Hat")[0];
  EXPECT_EQ(hat->mesh(), capsule);
  EXPECT_FALSE(hat->visible());
  // The target's anchor had no renderer before the copy, so it must gain one that starts disabled.
  EXPECT_FALSE(hat->GetComponent<MeshRenderer>()->enabled());
  EXPECT_EQ(tail->GetComponent<MeshFilter>()->mesh, tailMesh);
  EXPECT_TRUE(tail->GetComponent<MeshRenderer>()->enabled());

  render::CopyDress(from.root, from.root);  // onto itself: nothing
  render::CopyDress(nullptr, to.root);
  // Gold is still there, so a null source leaves the target's look as it was and does not clear
  // it.
  EXPECT_EQ(FindSlot(to.root, "Head")[0]->material(), gold);
}

}  // namespace
