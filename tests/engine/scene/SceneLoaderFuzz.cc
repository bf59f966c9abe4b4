// libFuzzer target: the scene and template readers over arbitrary files. The
// input is cut at each line holding only "#" into a scene file, then the
// templates T1..T4 (which the scene and one another may include) and the asset
// assets/A.json. Whatever the files hold, a load ends in a scene or in a
// DataError: never a crash, a hang or another kind of exception.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Application.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/MathCodecs.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"

namespace {
using namespace engine;

enum class Mode { Walk, Run };

// Describes its fields through a static Reflect function and has no registration macro. Everything
// uses it both as a single value and as list elements.
struct Inner {
  int Id = 0;
  float Width = 0;
  static void Reflect(reflect::FieldList<Inner>& l) { l.Field("Id", &Inner::Id).Field("Width", &Inner::Width); }
};

class Chain : public reflect::DataAsset {
 public:
  int N = 0;
  // Lets an asset file name an asset of its own type, so A.json can also point back to itself.
  reflect::Shared<Chain> Next;
};

// Every kind of field data can reach.
struct Everything : Behaviour {
  int I = 0;
  // Holds 0 to 255 only, so a number such as 256 is valid JSON and still outside the field's
  // range.
  std::uint8_t U8 = 0;
  std::int64_t L = 0;
  float F = 0;
  double D = 0;
  bool B = false;
  std::string S;
  Mode M = Mode::Walk;
  Vector2 V2;
  Vector3 V3;
  Vector4 V4;
  Quaternion Q;
  Color C;
  std::vector<int> Ints;
  std::vector<Vector3> Points;
  Ref<SceneObject> Obj;
  Ref<Everything> Buddy;
  AnimationCurve Curve;
  Gradient Grad;
  Rect Area;
  Bounds Box;
  Inner Nested;
  std::vector<Inner> NestedList;
  reflect::AssetRef Sound;
  reflect::Shared<Chain> Asset;
};
}  // namespace

ENGINE_ENUM(Mode, {"Walk", Mode::Walk}, {"Run", Mode::Run});
ENGINE_ASSET_AS(Chain, engine::reflect::DataAsset, "Chain") { t.Field("N", &Chain::N).Field("Next", &Chain::Next); }
// Only fields listed here can be reached from the input, so a new member of Everything is not
// exercised until it is added.
ENGINE_REFLECT_AS(Everything, engine::Behaviour, "Everything") {
  t.Field("I", &Everything::I).Field("U8", &Everything::U8).Field("L", &Everything::L).Field("F", &Everything::F);
  t.Field("D", &Everything::D).Field("B", &Everything::B).Field("S", &Everything::S).Field("M", &Everything::M);
  t.Field("V2", &Everything::V2).Field("V3", &Everything::V3).Field("V4", &Everything::V4).Field("Q", &Everything::Q);
  t.Field("C", &Everything::C).Field("Ints", &Everything::Ints).Field("Points", &Everything::Points);
  t.Field("Obj", &Everything::Obj).Field("Buddy", &Everything::Buddy).Field("Curve", &Everything::Curve);
  t.Field("Grad", &Everything::Grad).Field("Area", &Everything::Area).Field("Box", &Everything::Box);
  t.Field("Nested", &Everything::Nested).Field("NestedList", &Everything::NestedList);
  t.Field("Sound", &Everything::Sound).Field("Asset", &Everything::Asset);
}

namespace {
// The first call makes the folders and points the application at them, and later calls return the
// same path. It has to run before any load. The process id in the name keeps fuzzers running side
// by side from overwriting each other's files.
const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("bayside-scene-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "scenes");
    std::filesystem::create_directories(d / "templates");
    std::filesystem::create_directories(d / "assets");
    app::Application::SetDataPath(d.string());
    return d;
  }();
  return dir;
}

// Binary mode keeps the bytes as the fuzzer made them, and truncating leaves no tail of a longer
// earlier input.
void WriteFile(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = Folder();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  // At most six parts are taken: the scene, four templates and the asset. Text after a sixth
  // separator is dropped. An input without separators is all scene, because the search then fails
  // and the whole rest is taken.
  while (parts.size() < 6) {
    const size_t cut = rest.find("\n#\n");
    parts.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    // Three is the length of the separator, so "a", newline, "#", newline, "b" gives the parts "a"
    // and "b".
    rest.remove_prefix(cut + 3);
  }
  WriteFile(dir / "scenes" / "Fuzz.json", parts[0]);
  // A template this input does not have is deleted. A file left from an earlier input would
  // otherwise change the result, and a finding could not be repeated from its input alone.
  for (int i = 1; i <= 4; ++i) {
    const auto path = dir / "templates" / ("T" + std::to_string(i) + ".json");
    if (static_cast<size_t>(i) < parts.size())
      WriteFile(path, parts[i]);
    else
      std::filesystem::remove(path);
  }
  if (parts.size() > 5)
    WriteFile(dir / "assets" / "A.json", parts[5]);
  else
    std::filesystem::remove(dir / "assets" / "A.json");
  {
    // The world lives for one input, and the scene manager is reset while that world still exists.
    // Only DataError is caught, so another exception leaves the function and libFuzzer reports it.
    World world;
    try {
      SceneManager::LoadNow("Fuzz");
    } catch (const reflect::DataError&) {
    }
    SceneManager::Reset();
  }
  return 0;
}
