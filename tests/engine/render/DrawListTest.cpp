#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

using namespace engine;
using render::DrawItem;
using render::DrawList;

namespace {

// Items tagged by their model's x translation, so the order after sorting reads back.
DrawItem Item(int tag, int queue, const render::Material* material, float depth) {
  DrawItem d;
  d.material = material;
  d.queue = queue;
  d.viewDepth = depth;
  d.model[3][0] = static_cast<float>(tag);
  return d;
}

std::vector<int> Tags(const DrawList& list) {
  std::vector<int> out;
  for (const DrawItem& d : list.items) out.push_back(static_cast<int>(d.model[3][0]));
  return out;
}

TEST(DrawList, OpaqueByLookNearFirstTransparentFarFirstTiesInCollectionOrder) {
  // Two looks: the textured one sorts after the plain one.
  auto plain = render::Material::Create("Standard"), textured = render::Material::Create("Standard");
  textured->SetMainTexture(render::Texture::Solid(1, 1, Color::White()));
  const render::Material* m1 = plain.get();
  const render::Material* m2 = textured.get();
  const int opaque = render::RenderQueue::Geometry, glass = render::RenderQueue::Transparent;
  DrawList list;
  for (int frame = 0; frame < 3; ++frame) {
    // The second and third sorts run on the buffers the first one swapped in.
    list.Clear();
    list.items = {Item(0, glass, m1, 5),  Item(1, opaque, m2, 1), Item(2, opaque, m1, 9), Item(3, glass, m2, 20),
                  Item(4, opaque, m1, 2), Item(5, glass, m1, 5),  Item(6, opaque, m1, 2), Item(7, glass, m1, 5)};
    list.Sort();
    EXPECT_EQ(Tags(list), (std::vector<int>{4, 6, 2, 1, 3, 0, 5, 7})) << "frame " << frame;
    // Sorting what is already in order leaves it as it is.
    list.Sort();
    EXPECT_EQ(Tags(list), (std::vector<int>{4, 6, 2, 1, 3, 0, 5, 7})) << "frame " << frame << ", sorted again";
  }
}

TEST(DrawList, CopiesOfAMeshInMaterialsOfOneLookLieSideBySideWhateverTheirDepths) {
  // Grey-box bodies: parts of two meshes, each part in its own material of one look.
  const render::Mesh* meshes[2] = {reinterpret_cast<const render::Mesh*>(&meshes[0]),
                                   reinterpret_cast<const render::Mesh*>(&meshes[1])};
  std::vector<render::MaterialPtr> own;
  DrawList list;
  for (int i = 0; i < 8; ++i) {
    own.push_back(render::Material::Create("Standard"));
    own.back()->SetColor(Color(0.1f * i, 0, 0));
    DrawItem d = Item(i, render::RenderQueue::Geometry, own.back().get(), float(8 - i));
    d.mesh = meshes[i % 2];
    list.items.push_back(d);
  }
  // A reveal line reads more than its colour: it shares its look with no other.
  auto rope = render::Material::Create("Reveal"), rope2 = render::Material::Create("Reveal");
  EXPECT_FALSE(rope->look() == rope2->look());
  EXPECT_TRUE(own[0]->look() == own[1]->look());
  list.Sort();
  std::vector<int> tags = Tags(list);
  const bool evensFirst = std::less<const render::Mesh*>{}(meshes[0], meshes[1]);
  const std::vector<int> evens{6, 4, 2, 0}, odds{7, 5, 3, 1};
  std::vector<int> expected = evensFirst ? evens : odds;
  for (int t : evensFirst ? odds : evens) expected.push_back(t);
  EXPECT_EQ(tags, expected) << "each mesh's copies together, near first";
}

TEST(DrawList, ANaNDepthDoesNotBreakTheSort) {
  DrawList list;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < 64; ++i)
    list.items.push_back(Item(i, render::RenderQueue::Transparent, nullptr, i % 3 == 0 ? nan : float(i % 7)));
  list.Sort();
  ASSERT_EQ(list.items.size(), 64u);
  std::vector<int> tags = Tags(list);
  std::sort(tags.begin(), tags.end());
  for (int i = 0; i < 64; ++i) EXPECT_EQ(tags[static_cast<size_t>(i)], i) << "every item is still there once";
}

}  // namespace
