// A damaged navigation cache is baked over, never loaded: every kind of damage
// below once crashed the loader or loaded a broken mesh.
#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/nav/detail/NavWorld.h"
#include "tests/engine/nav/NavFixture.h"
#include "tests/testing/Testing.h"

namespace nav_test {

using Bytes = std::vector<unsigned char>;

// Where things sit in a cache file (see the bake's cache writer): a header of
// 24 bytes, the key of 8, the settings, ...
struct Layout {
  // The key takes eight bytes, so the settings start at byte 32. The mesh offsets below also
  // depend on the layer sizes stored in the file.
  static constexpr size_t Key = 24, Settings = Key + sizeof(std::uint64_t);
  size_t layerCount = 0, firstLayer = 0, meshCount = 0, firstMesh = 0;
  // Reads counts and sizes without bounds checks, so it has to be given the bytes before they are
  // damaged.
  explicit Layout(const Bytes& b) {
    layerCount = Settings + sizeof(NavMeshBuildSettings) + sizeof(dtNavMeshParams) + sizeof(dtTileCacheParams);
    // Steps over the layer count and the first layer's size, which both stand before that layer's
    // bytes.
    firstLayer = layerCount + 2 * sizeof(int);
    size_t at = layerCount;
    int n = Int(b, at);
    at += sizeof(int);
    // A layer is an int size followed by that many bytes. With two layers of 100 and 60 bytes, the
    // mesh count sits 4 + 104 + 64 = 172 bytes past layerCount.
    for (int i = 0; i < n; ++i) at += sizeof(int) + static_cast<size_t>(Int(b, at));
    meshCount = at;
    firstMesh = meshCount + 2 * sizeof(int);
  }
  static int Int(const Bytes& b, size_t at) {
    int v;
    std::memcpy(&v, &b[at], sizeof v);
    return v;
  }
  static void SetInt(Bytes& b, size_t at, int v) { std::memcpy(&b[at], &v, sizeof v); }
};

// Damage made to look whole: the checksum fits the damaged bytes.
void Resign(Bytes& b) {
  // The hash covers byte 24 onwards and is stored at 16, outside its own range. The payload size
  // at 8 stays as it was, so this suits edits that keep the file's length.
  const std::uint64_t h = nav::detail::CacheHash(nav::detail::CacheHashSeed, b.data() + 24, b.size() - 24);
  std::memcpy(&b[16], &h, sizeof h);
}

struct Damage {
  const char* name;
  void (*apply)(Bytes&, const Layout&);
};

// The Flipped and Truncated entries leave the old checksum in place. The Forged ones end in
// Resign, so something other than the checksum has to catch them.
const Damage damages[] = {
    {"FlippedLayerCount", [](Bytes& b, const Layout& l) { b[l.layerCount + 3] ^= 0x40; }},
    {"FlippedMeshTileCount", [](Bytes& b, const Layout& l) { b[l.meshCount] ^= 0xFF; }},
    {"FlippedPayloadSize", [](Bytes& b, const Layout&) { b[8] ^= 1; }},
    {"FlippedVersion", [](Bytes& b, const Layout&) { b[4] ^= 1; }},
    {"FlippedKeyByte", [](Bytes& b, const Layout&) { b[Layout::Key + 3] ^= 0x10; }},
    {"FlippedSettingsByte", [](Bytes& b, const Layout&) { b[Layout::Settings + 5] ^= 0x10; }},
    {"ForgedKey",
     [](Bytes& b, const Layout&) {
       b[Layout::Key] ^= 0x01;
       Resign(b);
     }},
    {"FlippedLayerByte", [](Bytes& b, const Layout& l) { b[l.firstLayer + 40] ^= 0x5A; }},
    {"FlippedMeshTileByte", [](Bytes& b, const Layout& l) { b[l.firstMesh + 100] ^= 0x5A; }},
    {"FlippedLastByte", [](Bytes& b, const Layout&) { b.back() ^= 0x01; }},
    {"TruncatedToNothing", [](Bytes& b, const Layout&) { b.clear(); }},
    {"TruncatedInTheHeader", [](Bytes& b, const Layout&) { b.resize(10); }},
    {"TruncatedHalfway", [](Bytes& b, const Layout&) { b.resize(b.size() / 2); }},
    {"TruncatedByOneByte", [](Bytes& b, const Layout&) { b.pop_back(); }},
    {"JunkAppended", [](Bytes& b, const Layout&) { b.insert(b.end(), 64, 0xAB); }},
    {"ForgedLayerCount",
     [](Bytes& b, const Layout& l) {
       // A count of 2147483632: a loop or allocation that believed it would run far past the end
       // of the file.
       Layout::SetInt(b, l.layerCount, 0x7FFFFFF0);
       Resign(b);
     }},
    {"ForgedLayerSize",
     [](Bytes& b, const Layout& l) {
       // The first layer claims four bytes fewer than it has, so whatever is read after it would
       // start four bytes early.
       Layout::SetInt(b, l.layerCount + sizeof(int), Layout::Int(b, l.layerCount + sizeof(int)) - 4);
       Resign(b);
     }},
    {"ForgedLayerWidth",
     [](Bytes& b, const Layout& l) {
       // The layer's header now disagrees with the grid stored behind it.
       b[l.firstLayer + offsetof(dtTileCacheLayerHeader, width)] -= 1;
       Resign(b);
     }},
    {"ForgedMeshTilePolyCount",
     [](Bytes& b, const Layout& l) {
       const size_t at = l.firstMesh + offsetof(dtMeshHeader, polyCount);
       Layout::SetInt(b, at, Layout::Int(b, at) + 7);
       Resign(b);
     }},
    {"ForgedPolygonVertex",
     [](Bytes& b, const Layout& l) {
       dtMeshHeader h;
       std::memcpy(&h, &b[l.firstMesh], sizeof h);
       // Detour lays a tile out as header, vertices, polygons, each block rounded up to four
       // bytes: (101 + 3) & ~3 is 104, while 100 stays 100. A vertex is three floats.
       const size_t polys = l.firstMesh + ((sizeof(dtMeshHeader) + 3) & ~size_t(3)) +
                            ((sizeof(float) * 3 * static_cast<size_t>(h.vertCount) + 3) & ~size_t(3));
       // Read as a vertex index this is 65520, far beyond the vertices of a tile this small.
       const unsigned short bad = 0xFFF0;
       std::memcpy(&b[polys + offsetof(dtPoly, verts)], &bad, sizeof bad);
       Resign(b);
     }},
    {"ForgedSettings",
     [](Bytes& b, const Layout&) {
       float r;
       std::memcpy(&r, &b[Layout::Settings + offsetof(NavMeshBuildSettings, agentRadius)], sizeof r);
       r *= 2;
       std::memcpy(&b[Layout::Settings + offsetof(NavMeshBuildSettings, agentRadius)], &r, sizeof r);
       Resign(b);
     }},
};

class DamagedCacheTest : public NavTest, public ::testing::WithParamInterface<Damage> {
 protected:
  // A folder for each kind of damage, so cases running side by side do not overwrite each other's
  // cache.
  std::string dir = std::string(BAYSIDE_BINARY_DIR) + "/nav-damaged-cache-" + GetParam().name;
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Returns the first entry found, which relies on the bake leaving one file in the folder; an
  // empty folder gives an empty string.
  std::string CacheFile() const {
    for (auto& f : std::filesystem::directory_iterator(dir)) return f.path().string();
    return "";
  }
};

// Three builds share one folder: the first bakes and writes, the second meets the damage and has
// to bake again, the third has to load what the second wrote.
TEST_P(DamagedCacheTest, IsBakedOverNeverLoaded) {
  Yard();
  // A cache left by an interrupted run could be loaded by the first build.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, dir));
  NavMeshPath baked;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, baked));
  const std::string file = CacheFile();
  ASSERT_FALSE(file.empty());
  Bytes bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const Layout layout(bytes);
  // Leaves room for edits at fixed distances into the tile, such as firstMesh + 100, which would
  // otherwise write outside the vector.
  ASSERT_LT(layout.firstMesh + 200, bytes.size());
  GetParam().apply(bytes, layout);
  // The temporary stream closes at the end of the statement, so the damaged bytes are on disk
  // before the next build reads them.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  testing_support::LogCapture logs;
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, dir));
  EXPECT_FALSE(NavMesh::loadedFromCache());
  EXPECT_TRUE(logs.Contains("could not be read"));
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vector3(-10, 0, 0), Vector3(10, 0, 0), NavMesh::AllAreas, path));
  // Compared exactly, without a tolerance: baking the same scene twice has to give the same
  // corners.
  EXPECT_EQ(path.corners, baked.corners);
  // The bake wrote a sound cache in its place.
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, dir));
  EXPECT_TRUE(NavMesh::loadedFromCache());
}

INSTANTIATE_TEST_SUITE_P(Caches, DamagedCacheTest, ::testing::ValuesIn(damages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(NavTest, TheBakeIsTheSameOnOneThreadAsOnFour) {
  Yard();
  Box("Ramp", Vector3(12, 0.5f, 12), Vector3(6, 1, 6));
  // Two folders, so the second build cannot load what the first one wrote.
  const std::string one = std::string(BAYSIDE_BINARY_DIR) + "/nav-bake-one", four = one + "-four";
  std::filesystem::remove_all(one);
  std::filesystem::remove_all(four);
  settings.tileSize = 32;  // many tiles, so the workers share them out
  settings.bakeThreads = 1;
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, one));
  settings.bakeThreads = 4;
  ASSERT_TRUE(NavMesh::BuildFromScene(settings, four));
  EXPECT_FALSE(NavMesh::loadedFromCache());
  const auto read = [](const std::string& d) {
    for (auto& f : std::filesystem::directory_iterator(d)) {
      std::ifstream in(f.path(), std::ios::binary);
      return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    return Bytes{};
  };
  const Bytes a = read(one), b = read(four);
  // With no file to read both vectors would be empty and compare equal; the size check rules that
  // out.
  EXPECT_GT(a.size(), 1000u);
  // The files have to match byte for byte, so neither the thread count nor the order in which
  // tiles finish may leave a trace in them.
  EXPECT_TRUE(a == b);
  std::filesystem::remove_all(one);
  std::filesystem::remove_all(four);
}

}  // namespace nav_test
