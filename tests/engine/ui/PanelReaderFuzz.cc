// libFuzzer target: the UI panel reader over arbitrary files (ui/Fuzz.json), on
// stand-ins of the UI components with the fields panels bind: events with calls
// bound in data, texts, numbers and references. Whatever the file holds, a load
// ends in a panel template or in a DataError: never a crash, a hang or another
// kind of exception.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/app/Application.h"
#include "engine/reflect/MathCodecs.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Panels.h"
#include "engine/ui/UIEvent.h"

namespace {
using namespace engine;

struct FuzzButton : Behaviour {
  ui::UIEvent<> onClick;
  ui::UIEvent<float> onValueChanged;
  ui::UIEvent<bool> onToggle;
  std::string text;
  int fontSize = 14;
  float value = 0;
  Vector2 anchorMin, anchorMax, sizeDelta;
  Color color;
  Ref<SceneObject> target;
  void Open(const std::string&) {}
  void Pick(int) {}
};
}  // namespace

ENGINE_REFLECT_AS(FuzzButton, engine::Behaviour, "FuzzButton") {
  t.Field("onClick", &FuzzButton::onClick).Field("onValueChanged", &FuzzButton::onValueChanged);
  t.Field("onToggle", &FuzzButton::onToggle).Field("text", &FuzzButton::text).Field("fontSize", &FuzzButton::fontSize);
  t.Field("value", &FuzzButton::value).Field("anchorMin", &FuzzButton::anchorMin);
  t.Field("anchorMax", &FuzzButton::anchorMax).Field("sizeDelta", &FuzzButton::sizeDelta);
  t.Field("color", &FuzzButton::color).Field("target", &FuzzButton::target);
  t.Method("Open", &FuzzButton::Open).Method("Pick", &FuzzButton::Pick);
}

namespace {
const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("bayside-panel-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "ui");
    app::Application::SetDataPath(d.string());
    return d;
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(Folder() / "ui" / "Fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    World world;
    try {
      ui::Panels::Instantiate("Fuzz", nullptr);
    } catch (const reflect::DataError&) {
    }
    Templates::Clear();
  }
  return 0;
}
