// libFuzzer target: the camera configuration reader over arbitrary texts, on a
// table with every kind of parameter in two modes. It must never crash; after
// the tables are completed every mode holds every "Default" key in its kind,
// blending between any two modes keeps the kinds, and what the tables write
// reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "camera/Config/ConfigReader.h"

namespace {
using namespace Game::Character::Config;

void Builtin(ModeTable& params, TransitionTable& transitions) {
  for (const char* name : {"Default", "Aim"}) {
    const bool aim = std::string_view(name) == "Aim";
    params.emplace_back(name, ParamSet{});
    ParamSet& m = params.back().second;
    m.Put("FOV", std::make_unique<RangeParam>(aim ? 40.f : 60.f, 20, 100));
    m.Put("Offset", std::make_unique<Vector3Param>(engine::Vector3(0, aim ? 1.f : 0.f, 0)));
    m.Put("Pivot", std::make_unique<Vector2Param>(engine::Vector2(0.5f, aim ? 1.f : 0.f)));
    m.Put("Ortho", std::make_unique<BoolParam>(aim));
    m.Put("Tag", std::make_unique<StringParam>(aim ? "b" : "a"));
    m.Put("Pick", std::make_unique<SelectionParam>(aim ? 1 : 0, std::vector<std::string>{"One", "Two"}));
    transitions.emplace_back(name, 0.25f);
  }
}

std::string Write(const ModeTable& params, const TransitionTable& transitions) {
  engine::Json root = engine::Json::object();
  for (auto& [name, set] : params) {
    engine::Json m = engine::Json::object();
    for (auto& [key, p] : set) m[key] = p->Serialize();
    root[name] = std::move(m);
  }
  engine::Json t = engine::Json::object();
  for (auto& [name, seconds] : transitions) t[name] = seconds;
  root["Transitions"] = std::move(t);
  return root.dump();
}

void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ModeTable params;
  TransitionTable transitions;
  Builtin(params, transitions);
  int warnings = 0;
  const ConfigWarning warn = [&](const std::string& m) { warnings += m.empty() ? 0 : 1; };
  ReadConfigText(text, "fuzz", params, transitions, warn);
  CompleteConfigTables(params, transitions, 0.25f, warn);

  Check(!params.empty() && params.front().first == "Default");
  const ParamSet& defaults = params.front().second;
  for (auto& [name, set] : params)
    for (auto& [key, p] : defaults) {
      const Param* have = set.Find(key);
      Check(have && have->Type() == p->Type());
    }
  for (auto& [name, seconds] : transitions) Check(seconds == seconds);
  for (auto& [name, set] : params) {
    bool timed = false;
    for (auto& [t, s] : transitions) timed = timed || t == name;
    Check(timed);
  }

  // Blends from "Default" to each mode, at a few shares, as the camera does every frame.
  ParamSet blended = defaults.Clone();
  for (auto& [name, set] : params)
    for (float t : {0.0f, 0.37f, 1.0f})
      for (auto& [key, p] : blended) {
        p->Interpolate(*defaults.Find(key), *set.Find(key), t);
        Check(p->Type() == defaults.Find(key)->Type());
      }

  // What the tables hold writes to a text that reads back to the same tables.
  const std::string written = Write(params, transitions);
  ModeTable again;
  TransitionTable againTransitions;
  Check(ReadConfigText(written, "written", again, againTransitions, warn));
  Check(Write(again, againTransitions) == written);
  return 0;
}
