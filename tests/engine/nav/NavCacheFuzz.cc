// libFuzzer target: the navigation cache reader over damaged caches. A cache is
// baked once from a small floor with a wall; each input is a list of edits to its
// payload, four bytes each: a 24-bit offset and a byte to flip there in (0: cut
// the payload at the offset). The file is signed again, so every edit reaches the
// reader past the checksum. Whatever the cache holds, it is loaded whole or baked
// over, and paths over the result stay on it: never a crash, a hang or a
// sanitizer report.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/nav/detail/NavWorld.h"

namespace {
using namespace engine;

constexpr size_t kHeader = 24;  // magic, version, payload size, checksum

std::vector<NavMeshBuildSource> Floor() {
  NavMeshBuildSource floor;
  floor.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  floor.triangles = {0, 2, 1, 0, 3, 2};
  NavMeshBuildSource wall;
  wall.vertices = {{-1, 0, -5}, {1, 0, -5}, {1, 3, -5}, {-1, 3, -5}, {-1, 0, 5}, {1, 0, 5}, {1, 3, 5}, {-1, 3, 5}};
  wall.triangles = {2, 6, 3, 3, 6, 7, 1, 5, 2, 2, 5, 6, 0, 3, 4, 3, 7, 4};
  return {floor, wall};
}

NavMeshBuildSettings Settings() {
  NavMeshBuildSettings s;
  s.tileSize = 32;
  return s;
}

struct Baked {
  std::filesystem::path folder, file;
  std::vector<unsigned char> bytes;
};

const Baked& Original() {
  static const Baked b = [] {
    Baked out;
    out.folder = std::filesystem::temp_directory_path() / ("bayside-nav-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(out.folder);
    std::filesystem::create_directories(out.folder);
    nav::detail::NavWorld w;
    w.Build(Floor(), Settings(), out.folder.string());
    for (const auto& e : std::filesystem::directory_iterator(out.folder)) out.file = e.path();
    std::ifstream in(out.file, std::ios::binary);
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (out.bytes.size() <= kHeader) std::abort();  // the bake writes a cache, or the target tests nothing
    return out;
  }();
  return b;
}

// The cache's own checksum and size, for the edited payload.
void Sign(std::vector<unsigned char>& b) {
  const std::uint64_t h = nav::detail::CacheHash(nav::detail::CacheHashSeed, b.data() + kHeader, b.size() - kHeader);
  const std::uint64_t size = b.size() - kHeader;
  std::memcpy(&b[8], &size, sizeof size);
  std::memcpy(&b[16], &h, sizeof h);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Baked& original = Original();
  std::vector<unsigned char> b = original.bytes;
  for (size_t i = 0; i + 4 <= size && b.size() > kHeader; i += 4) {
    const size_t at = kHeader + (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % (b.size() - kHeader);
    if (data[i + 3] == 0)
      b.resize(at);
    else
      b[at] ^= data[i + 3];
  }
  Sign(b);
  {
    std::ofstream out(original.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  nav::detail::NavWorld w;
  if (w.Build(Floor(), Settings(), original.folder.string())) {
    NavMeshPath path;
    if (nav::detail::Surface* s = w.surface(0)) w.Path(*s, Vector3(-8, 0, 0), Vector3(8, 0, 0), -1, path);
  }
  return 0;
}
