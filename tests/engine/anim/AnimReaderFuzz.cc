// libFuzzer target: the animator controller and clip readers over arbitrary
// files. The input is cut at the first line holding only "#" into a controller
// (anim/fuzz.json) and a clip (anim/clip.json) it may name. Whatever they hold,
// a load ends in a controller or clip or in a DataError, and a clip that loads
// samples and moves its root over many passes in bounded time: never a crash,
// a hang or another kind of exception.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/anim/Assets.h"
#include "engine/anim/Clip.h"
#include "engine/anim/Controller.h"
#include "engine/app/Application.h"

namespace {
const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("bayside-anim-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "anim");
    engine::app::Application::SetDataPath(d.string());
    return d;
  }();
  return dir;
}

void WriteFile(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = Folder();
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t cut = all.find("\n#\n");
  WriteFile(dir / "anim" / "fuzz.json", all.substr(0, cut));
  WriteFile(dir / "anim" / "clip.json", cut == std::string_view::npos ? std::string_view("{}") : all.substr(cut + 3));
  engine::anim::Assets::Clear();
  try {
    engine::RuntimeAnimatorController::Load("anim/fuzz.json");
  } catch (const engine::reflect::DataError&) {
  }
  try {
    auto clip = engine::AnimationClip::Load("anim/clip.json");
    for (const auto& track : clip->tracks) {
      track.position.Sample(0.5f);
      track.rotation.Sample(0.5f);
    }
    clip->RootMotion(0.25, 1e9);
    clip->RootMotion(1e9, -3.5);
  } catch (const engine::reflect::DataError&) {
  }
  return 0;
}
