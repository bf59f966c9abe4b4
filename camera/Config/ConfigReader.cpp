/*
 * Turns configuration text into parameter tables in two stages. ReadConfigText overlays parsed
 * JSON on whatever the tables already hold, sending the "Transitions" member to one reader and
 * each other member to another as a mode. CompleteConfigTables then fills the gaps, so it belongs
 * after the last overlay; modes added later would lack keys and times. Problems in single entries
 * go to the warning callback and do not stop the rest.
 */
#include "camera/Config/ConfigReader.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/reflect/DataFile.h"

namespace Game::Character::Config {

using engine::Json;

namespace {

// Gives a pointer into the table itself, or null for an unknown mode, so writing through it edits
// the stored set.
ParamSet* FindIn(ModeTable& params, std::string_view mode) {
  for (auto& [name, set] : params)
    if (name == mode) return &set;
  return nullptr;
}

// Replaces the time of a listed mode and appends an unlisted one, which keeps one entry per mode.
void SetTransition(TransitionTable& transitions, std::string_view mode, float seconds) {
  for (auto& [name, s] : transitions)
    if (name == mode) {
      s = seconds;
      return;
    }
  transitions.emplace_back(mode, seconds);
}

bool HasTransition(const TransitionTable& transitions, std::string_view mode) {
  return std::any_of(transitions.begin(), transitions.end(), [&](auto& e) { return e.first == mode; });
}

// An empty std::function throws when called, so this test is what makes the callback optional.
void Say(const ConfigWarning& warn, const std::string& message) {
  if (warn) warn(message);
}

// A refused entry leaves the mode's earlier time in place. Mode names are not checked against the
// parameter tables here.
void ReadTransitions(const Json& members, const std::string& origin, TransitionTable& transitions,
                     const ConfigWarning& warn) {
  for (auto& [mode, seconds] : members.items()) {
    // Seconds beyond a float would blend forever (or not at all): refused like any non-number.
    if (seconds.is_number() && std::isfinite(seconds.get<double>()) && std::abs(seconds.get<double>()) <= 1e30)
      SetTransition(transitions, mode, seconds.get<float>());
    else
      Say(warn, "'" + origin + "': the transition of '" + mode + "' is not a number of seconds; skipped");
  }
}

void ReadMode(const std::string& modeName, const Json& members, const std::string& origin, ModeTable& params,
              const ConfigWarning& warn) {
  for (auto& [key, data] : members.items()) {
    ConfigValue kind;
    // The order of these tests matters: data[0] is read only once the value is known to be a
    // non-empty array, and kind is used only after parsing has set it.
    if (!data.is_array() || data.empty() || !data[0].is_string() ||
        !ParseConfigValue(data[0].get<std::string>(), kind)) {
      Say(warn,
          "'" + origin + "': '" + key + "' of mode '" + modeName + "' does not start with a parameter kind; skipped");
      continue;
    }
    // A kind that differs from the table's would break the blend and every reader.
    const ParamSet* existing = FindIn(params, modeName);
    // The mode's own entry decides the kind, and "Default" decides for a key the mode lacks. With
    // "FOV" a Range in "Default", an "Aim" entry of ["Bool", true] is refused even if "Aim" is
    // new.
    const Param* before = existing ? existing->Find(key) : nullptr;
    if (!before)
      if (const ParamSet* def = FindIn(params, "Default")) before = def->Find(key);
    if (before && before->Type() != kind) {
      Say(warn, "'" + origin + "': '" + key + "' of mode '" + modeName + "' is a " + ConfigValueName(kind) +
                    " here but a " + ConfigValueName(before->Type()) + " in the table; refused");
      continue;
    }
    // Reading into a fresh parameter means a throw halfway leaves the table's entry as it was.
    ParamPtr p = Param::Make(kind);
    try {
      p->Deserialize(data);
    } catch (const std::exception& e) {
      Say(warn, "'" + origin + "': '" + key + "' of mode '" + modeName + "': " + e.what() + "; skipped");
      continue;
    }
    // The mode is created only now, after an entry has been read, so a mode whose entries are all
    // skipped is not added.
    ParamSet* set = FindIn(params, modeName);
    if (!set) {
      params.emplace_back(modeName, ParamSet{});
      set = &params.back().second;
    }
    set->Put(key, std::move(p));
  }
}

}  // namespace

bool ReadConfigText(std::string_view text, const std::string& origin, ModeTable& params, TransitionTable& transitions,
                    const ConfigWarning& warn) {
  Json root;
  try {
    // Parsing finishes before either table is touched, so both early returns leave them unchanged.
    root = engine::reflect::ParseDataText(text, origin);
  } catch (const std::exception& e) {
    // The message names the file and what is wrong with its text.
    Say(warn, std::string(e.what()) + "; the built-in values stand");
    return false;
  }
  if (!root.is_object()) {
    Say(warn, "'" + origin + "' is not a JSON object; the built-in values stand");
    return false;
  }
  for (auto& [modeName, members] : root.items()) {
    if (!members.is_object()) {
      Say(warn, "'" + origin + "': '" + modeName + "' is not an object of parameters; skipped");
      continue;
    }
    // This name is reserved: a mode called "Transitions" cannot be given in a text.
    if (modeName == "Transitions")
      ReadTransitions(members, origin, transitions, warn);
    else
      ReadMode(modeName, members, origin, params, warn);
  }
  // True means the text was an object, even if every entry in it was skipped.
  return true;
}

void CompleteConfigTables(ModeTable& params, TransitionTable& transitions, float defaultTransition,
                          const ConfigWarning& warn) {
  // A "Default" found further back is rotated to the front and the others keep their order: Aim,
  // Crouch, Default becomes Default, Aim, Crouch.
  auto def = std::find_if(params.begin(), params.end(), [](auto& e) { return e.first == "Default"; });
  if (def == params.end()) {
    // Without a "Default" set nothing can be read; an empty one keeps the getters defined.
    Say(warn, "the configuration has no \"Default\" mode");
    params.insert(params.begin(), {"Default", ParamSet{}});
  } else if (def != params.begin()) {
    // The first mode's keys drive the blend, and "Default" holds them all.
    std::rotate(params.begin(), def, def + 1);
  }
  // Taken only after the insert or rotate, which change what the front element is.
  const ParamSet& defaults = params.front().second;
  // Starting at the second mode keeps the loop from changing the set it iterates. Keys that only
  // another mode has stay there and are not copied back.
  for (auto it = params.begin() + 1; it != params.end(); ++it) {
    auto& [name, set] = *it;
    for (auto& [key, p] : defaults) {
      Param* have = set.Find(key);
      if (!have) {
        // Each set owns its parameters, so the mode gets a clone and not the "Default" object.
        set.Put(key, p->Clone());
      } else if (have->Type() != p->Type()) {
        Say(warn, "'" + key + "' of mode '" + name + "' is a " + ConfigValueName(have->Type()) +
                      " but \"Default\" has a " + ConfigValueName(p->Type()) + "; the \"Default\" value is used");
        set.Put(key, p->Clone());
      }
    }
    if (!HasTransition(transitions, name)) SetTransition(transitions, name, defaultTransition);
  }
  // The loop above starts past "Default", so its time is filled in here.
  if (!HasTransition(transitions, "Default")) SetTransition(transitions, "Default", defaultTransition);
}

}  // namespace Game::Character::Config
