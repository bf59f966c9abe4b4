/*
 * Holds the table of quality levels and the index of the one in use, in a single state built on
 * first access. That first access fills in the built-in table and then tries to replace it from
 * render/Quality.json. Load checks the whole text before touching the state, so a broken file
 * leaves the levels as they were. The accessors all go through S(), so none of them needs a
 * separate start-up call.
 */
#include "engine/render/QualitySettings.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/Numbers.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Device.h"

#include <algorithm>
#include <type_traits>

namespace engine {

ENGINE_REFLECT(QualityLevelOverride, engine::Behaviour) { t.Field("level", &QualityLevelOverride::level); }

namespace {
std::vector<QualityLevel> BuiltIn() {
  std::vector<QualityLevel> l;
  const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", "Low", "Mid", "High", "Ultra"};
  const int lights[] = {0, 0, 1, 2, 3, 4, 1, 2, 4, 8};
  const float particles[] = {0.25f, 0.5f, 0.75f, 1, 1, 1, 0.5f, 0.75f, 1, 1};
  const int shadows[] = {0, 0, 0, 1024, 2048, 2048, 0, 1024, 2048, 2048};
  const int textures[] = {2, 1, 0, 0, 0, 0, 1, 0, 0, 0};
  // The arrays are columns read at the same index, so a new level needs an entry in each. Index 6,
  // "Low", gets 1 light, half the particles, no shadows, texture limit 1 and no image effects.
  for (int i = 0; i < 10; ++i) {
    QualityLevel q;
    q.name = names[i];
    q.pixelLightCount = lights[i];
    q.vSyncCount = i < 2 ? 0 : 1;
    q.particleDensity = particles[i];
    q.shadowResolution = shadows[i];
    q.softShadows = shadows[i] >= 2048;
    q.textureLimit = textures[i];
    q.imageEffects = i >= 2 && i != 6;
    l.push_back(q);
  }
  return l;
}

// A side of a shadow map: a power of two the device surely has, or 0.
int ShadowSide(int asked) {
  if (asked <= 0) return 0;
  // Rounds up by doubling within 256 to 4096: 100 gives 256, 1000 gives 1024, 5000 gives 4096.
  int side = 256;
  while (side < asked && side < 4096) side *= 2;
  return side;
}

struct State {
  std::vector<QualityLevel> levels;
  int current = 6;
  bool loaded = false;
};
State& S() {
  static State s;
  if (!s.loaded) {
    // Set before loading because Load calls S() itself; otherwise the two would call each other
    // without end. The built-in levels go in first so that a failed Load leaves a usable table.
    s.loaded = true;
    s.levels = BuiltIn();
    if (auto text = app::Resources::LoadText("render/Quality.json")) QualitySettings::Load(*text, "render/Quality.json");
  }
  return s;
}
}  // namespace

bool QualitySettings::Load(const std::string& text, const std::string& file) {
  Json j;
  try {
    j = reflect::ParseDataText(text, file);
  } catch (const reflect::DataError& e) {
    log::Error("{}; the built-in quality levels are used", e.what());
    return false;
  }
  std::vector<QualityLevel> out;
  std::string error;
  if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
    error = "expected an object with a \"levels\" list";
  } else {
    for (auto& e : j["levels"]) {
      if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
        error = "level " + std::to_string(out.size()) + " has no name";
        break;
      }
      QualityLevel q;
      q.name = e["name"].get<std::string>();
      static const char* known[] = {
          "name",           "pixelLightCount", "vSyncCount",   "particleDensity", "shadowResolution",
          "shadowDistance", "softShadows",     "textureLimit", "imageEffects"};
      // An unknown key rejects the whole table, so a misspelt setting is reported instead of
      // quietly keeping its default.
      if (const std::string* key = reflect::FindUnknownKey(e, known))
        error = "level \"" + q.name + "\": " + reflect::UnknownKeyMessage(*key, known);
      if (!error.empty()) break;
      try {
        // Each value of its field's type, and a number that fits it (a shadow
        // side of 1e39 is no int).
        reflect::ReadContext c;
        c.file = "level \"" + q.name + "\"";
        auto read = [&](const char* key, auto& into) {
          c.field = key;
          auto it = e.find(key);
          // A missing key leaves the QualityLevel default in place; only the name is required.
          if (it == e.end()) return;
          using T = std::decay_t<decltype(into)>;
          if constexpr (std::is_same_v<T, bool>)
            if (!it->is_boolean()) c.Fail("expected true or false");
          reflect::Codec<T>::Read(*it, into, c);
        };
        read("pixelLightCount", q.pixelLightCount);
        read("vSyncCount", q.vSyncCount);
        read("particleDensity", q.particleDensity);
        read("shadowResolution", q.shadowResolution);
        read("shadowDistance", q.shadowDistance);
        read("softShadows", q.softShadows);
        read("textureLimit", q.textureLimit);
        read("imageEffects", q.imageEffects);
      } catch (const reflect::DataError& err) {
        error = err.what();
        break;
      }
      // Values of the right type but out of range are pulled in without an error: 12 lights become
      // 8, and a shadow distance of 0 becomes 1.
      q.pixelLightCount = std::clamp(q.pixelLightCount, 0, 8);
      q.vSyncCount = std::max(0, q.vSyncCount);
      q.particleDensity = std::max(0.0f, q.particleDensity);
      q.shadowResolution = ShadowSide(q.shadowResolution);
      q.shadowDistance = std::max(1.0f, q.shadowDistance);
      q.textureLimit = std::clamp(q.textureLimit, 0, 4);
      out.push_back(q);
    }
    // The game's presets live at 6..9.
    if (error.empty() && out.size() < 10) error = "the table needs at least 10 levels (the game uses 6 to 9)";
  }
  if (!error.empty()) {
    log::Error("{}: {}; the built-in quality levels are used", file, error);
    return false;
  }
  // If this is the first use, S() loads its own table before these levels replace it.
  S().levels = std::move(out);
  // The chosen index survives a reload unless the table got shorter: 11 becomes 9 when only ten
  // levels remain.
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
  // Any positive vSyncCount just switches vsync on. There may be no device, in which case only the
  // index changes.
  if (auto* d = render::Device::Current()) d->SetVsync(s.levels[index].vSyncCount > 0);
}

// The reference points into the table, so don't keep it across a Load or Reset, which replace the
// levels.
const QualityLevel& QualitySettings::current() { return S().levels[S().current]; }
const std::vector<QualityLevel>& QualitySettings::levels() { return S().levels; }

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> n;
  for (auto& l : S().levels) n.push_back(l.name);
  return n;
}

void QualitySettings::Reset() {
  S().loaded = false;
  // With loaded cleared, this S() call rebuilds the table before the index is set back to 6.
  S().current = 6;
  S();
}

}  // namespace engine
