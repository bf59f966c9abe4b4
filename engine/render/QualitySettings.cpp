#include "engine/render/QualitySettings.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/reflect/Json.h"
#include "engine/render/Device.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<QualityLevel> BuiltIn() {
  std::vector<QualityLevel> l;
  const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", "Low", "Mid", "High", "Ultra"};
  const int lights[] = {0, 0, 1, 2, 3, 4, 1, 2, 4, 8};
  const float particles[] = {0.25f, 0.5f, 0.75f, 1, 1, 1, 0.5f, 0.75f, 1, 1};
  for (int i = 0; i < 10; ++i) l.push_back({names[i], lights[i], i < 2 ? 0 : 1, particles[i]});
  return l;
}

struct State {
  std::vector<QualityLevel> levels;
  int current = 6;
  bool loaded = false;
};
State& S() {
  static State s;
  if (!s.loaded) {
    s.loaded = true;
    s.levels = BuiltIn();
    if (auto text = app::Resources::LoadText("render/Quality.json")) QualitySettings::Load(*text, "render/Quality.json");
  }
  return s;
}
}  // namespace

bool QualitySettings::Load(const std::string& text, const std::string& file) {
  Json j = Json::parse(text, nullptr, false);
  std::vector<QualityLevel> out;
  std::string error;
  if (j.is_discarded() || !j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
    error = "expected an object with a \"levels\" list";
  } else {
    for (auto& e : j["levels"]) {
      if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
        error = "level " + std::to_string(out.size()) + " has no name";
        break;
      }
      QualityLevel q;
      q.name = e["name"].get<std::string>();
      try {
        q.pixelLightCount = std::max(0, e.value("pixelLightCount", q.pixelLightCount));
        q.vSyncCount = std::max(0, e.value("vSyncCount", q.vSyncCount));
        q.particleDensity = std::max(0.0f, e.value("particleDensity", q.particleDensity));
      } catch (const std::exception&) {
        error = "level \"" + q.name + "\" has a value of the wrong type";
        break;
      }
      out.push_back(q);
    }
    // The game's presets live at 6..9.
    if (error.empty() && out.size() < 10) error = "the table needs at least 10 levels (the game uses 6 to 9)";
  }
  if (!error.empty()) {
    log::Error("{}: {}; the built-in quality levels are used", file, error);
    return false;
  }
  S().levels = std::move(out);
  S().current = std::clamp(S().current, 0, static_cast<int>(S().levels.size()) - 1);
  return true;
}

int QualitySettings::GetQualityLevel() { return S().current; }

void QualitySettings::SetQualityLevel(int index, bool) {
  auto& s = S();
  const int last = static_cast<int>(s.levels.size()) - 1;
  if (index < 0 || index > last) {
    log::Warning("Quality level {} is not in the table (0..{}); using {}", index, last, std::clamp(index, 0, last));
    index = std::clamp(index, 0, last);
  }
  s.current = index;
  if (auto* d = render::Device::Current()) d->SetVsync(s.levels[index].vSyncCount > 0);
}

const QualityLevel& QualitySettings::current() { return S().levels[S().current]; }
const std::vector<QualityLevel>& QualitySettings::levels() { return S().levels; }

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> n;
  for (auto& l : S().levels) n.push_back(l.name);
  return n;
}

void QualitySettings::Reset() {
  S().loaded = false;
  S().current = 6;
  S();
}

}  // namespace engine
