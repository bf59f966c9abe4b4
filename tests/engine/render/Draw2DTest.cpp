/*
 * Checks how quads become draw calls and how batches become a frame, reading the results back as
 * vertices, commands, counts and pixels. AddRect appends four corners to a QuadBatch and extends
 * its last command when texture, clip and material match, or else opens a new one. Draw2D gathers
 * batches during BeginFrame by calling the prepare listeners, and publishes its counts at
 * EndFrame.
 */
#include "engine/render/Draw2D.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::render;

TEST(QuadBatch, ConsecutiveQuadsWithTheSameStateShareOneDrawCall) {
  auto atlas = Texture::Solid(4, 4, Color::White());
  auto other = Texture::Solid(4, 4, Color::Red());
  QuadBatch b;
  for (int i = 0; i < 10; ++i) b.AddRect({float(i), 0, 1, 1}, Color::White(), atlas);
  EXPECT_EQ(b.drawCallCount(), 1);
  b.AddRect({0, 0, 1, 1}, Color::White(), other);
  b.AddRect({0, 0, 1, 1}, Color::White(), atlas);
  // Going back to the first texture opens a third command instead of rejoining the first, because
  // merging across the quad between them would change the drawing order.
  EXPECT_EQ(b.drawCallCount(), 3);
  EXPECT_EQ(b.quadCount(), 12);
  // Ten quads in the first run and one in the second put the start of the third at index 11.
  EXPECT_EQ(b.commands()[2].firstQuad, 11u);
  // Untextured quads batch with each other under the white texture.
  b.AddRect({0, 0, 1, 1}, Color::Red());
  b.AddRect({0, 0, 1, 1}, Color::Blue());
  EXPECT_EQ(b.drawCallCount(), 4);
  EXPECT_EQ(b.commands().back().texture, Texture::White().get());
}

TEST(QuadBatch, ClipsAndMaterialsSplitRunsAndNestedClipsIntersect) {
  QuadBatch b;
  b.AddRect({0, 0, 10, 10}, Color::White());
  b.PushClip({0, 0, 100, 100});
  b.AddRect({0, 0, 10, 10}, Color::White());
  b.PushClip({50, 50, 100, 100});
  b.AddRect({0, 0, 10, 10}, Color::White());
  // The inner mask spans 50 to 150 and the outer one ends at 100, so 50 by 50 is left.
  EXPECT_EQ(b.commands().back().clip, (ScreenRect{50, 50, 50, 50}));
  b.PopClip();
  b.AddRect({0, 0, 10, 10}, Color::White());
  EXPECT_EQ(b.commands().back().clip, (ScreenRect{0, 0, 100, 100}));
  b.PopClip();
  // This address is not a real Material, so the batch may store and compare it but must not read
  // through it.
  const Material* shine = reinterpret_cast<const Material*>(&b);  // any distinct identity
  b.AddRect({0, 0, 10, 10}, Color::White(), nullptr, {0, 0, 1, 1}, 0, {0.5f, 0.5f}, shine);
  EXPECT_EQ(b.drawCallCount(), 5);
  EXPECT_FALSE(b.commands().back().clipped);
  EXPECT_EQ(b.commands().back().material, shine);
  // A mask that hides everything draws nothing.
  b.PushClip({0, 0, 10, 10});
  b.PushClip({20, 20, 5, 5});
  b.AddRect({0, 0, 10, 10}, Color::White());
  EXPECT_EQ(b.quadCount(), 5);
}

TEST(QuadBatch, RectUvsColoursAndRotationAboutThePivot) {
  QuadBatch b;
  b.AddRect({10, 20, 4, 2}, Color(1, 0, 0, 0.5f), nullptr, {0.25f, 0.5f, 0.25f, 0.5f});
  const auto& v = b.vertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].position, Vector2(10, 20));
  EXPECT_EQ(v[2].position, Vector2(14, 22));
  EXPECT_EQ(v[0].uv, Vector2(0.25f, 0.5f));
  EXPECT_EQ(v[2].uv, Vector2(0.5f, 1.0f));
  // The bytes run alpha, blue, green, red from the top: alpha 0.5 rounds to 0x80 and full red is
  // the low 0xFF.
  EXPECT_EQ(v[0].color, 0x800000FFu);
  b.Clear();
  // A quarter turn about the bottom-left corner puts the bottom-right corner straight above it.
  b.AddRect({0, 0, 4, 2}, Color::White(), nullptr, {0, 0, 1, 1}, 90, {0, 0});
  EXPECT_NEAR(b.vertices()[1].position.x, 0, 1e-5);
  EXPECT_NEAR(b.vertices()[1].position.y, 4, 1e-5);
  EXPECT_NEAR(b.vertices()[3].position.x, -2, 1e-5);
}

TEST(Draw2D, PassDrawsInSortOrderKeepsTiesAndCountsDrawCalls) {
  QuadBatch a, b, c;
  a.AddRect({0, 0, 1, 1}, Color::White());
  b.AddRect({0, 0, 1, 1}, Color::White());
  b.AddRect({0, 0, 1, 1}, Color::White(), Texture::Solid(1, 1, Color::Red()));
  c.AddRect({0, 0, 1, 1}, Color::White());
  int prepared = 0;
  const int id = Draw2D::AddPrepareListener([&] {
    ++prepared;
    Draw2D::Submit(&a, 5);
    Draw2D::Submit(&b, -1);
    Draw2D::Submit(&c, 5);
  });
  const auto& entries = Draw2D::BeginFrame();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].batch, &b);
  EXPECT_EQ(entries[1].batch, &a);
  EXPECT_EQ(entries[2].batch, &c);
  Draw2D::EndFrame();
  // Batch b counts twice because its texture changes; a and c add one each, since runs do not
  // merge across batches.
  EXPECT_EQ(Draw2D::lastFrameDrawCalls(), 4);
  EXPECT_EQ(Draw2D::lastFrameQuads(), 4);
  Draw2D::RemovePrepareListener(id);
  EXPECT_TRUE(Draw2D::BeginFrame().empty());
  Draw2D::EndFrame();
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(Draw2D::lastFrameDrawCalls(), 0);
}

TEST(Texture, PixelsRegionsAndCopiesStayOnTheCpuSide) {
  auto t = Texture::Create(4, 4);
  EXPECT_EQ(t->GetPixel(1, 1), Color::Clear());
  const std::uint8_t red[2 * 2 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  const auto v = t->version();
  t->SetPixels(3, 3, 2, 2, red);  // only one pixel of it lands inside
  EXPECT_GT(t->version(), v);
  EXPECT_EQ(t->GetPixel(3, 3), Color::Red());
  EXPECT_EQ(t->GetPixel(2, 3), Color::Clear());
  auto copy = Texture::CopyRegion(*t, 2, 2, 3, 3);
  EXPECT_EQ(copy->width(), 3);
  // The copy starts at (2, 2), so its pixel (1, 1) is the source's (3, 3).
  EXPECT_EQ(copy->GetPixel(1, 1), Color::Red());
  EXPECT_EQ(copy->GetPixel(2, 2).a, 0.0f);  // outside the source
  t->SetPixel(9, 9, Color::White());        // ignored, not a crash
}
