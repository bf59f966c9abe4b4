#pragma once
// Reading the JSON text of a camera configuration onto its tables. The texts
// are authored content, so the reader takes what it can: an entry that is not
// usable is skipped with a warning and the rest still applies; nothing in a
// text can make it throw.
//
//   { "Default": { "FOV": ["Range", 60, 20, 100], "Offset": ["Vector3", 0, 1.5, 0],
//                  "Algorithm": ["Selection", 0, "Simple", "Spherical"], "Tag": ["String", "Player"],
//                  "Enabled": ["Bool", true], "Pivot": ["Vector2", 0.5, 0.5] },
//     "Aim": { "FOV": ["Range", 40, 20, 100] },
//     "Transitions": { "Default": 0.25, "Aim": 0.1 } }
#include <functional>
#include <string>
#include <string_view>

#include "camera/Config/ParamSet.h"

namespace Game::Character::Config {

using ConfigWarning = std::function<void(const std::string& message)>;

// Overlays the text on the tables: values in the text win, and modes and keys
// only it names are added. A key whose kind differs from the one the tables
// already hold is refused. False (tables unchanged) when the text does not
// parse or is not an object.
bool ReadConfigText(std::string_view text, const std::string& origin, ModeTable& params, TransitionTable& transitions,
                    const ConfigWarning& warn);

// Makes the tables usable for blending: "Default" first (created empty when
// missing), every mode with every "Default" key in its kind, and every mode a
// transition time.
void CompleteConfigTables(ModeTable& params, TransitionTable& transitions, float defaultTransition,
                          const ConfigWarning& warn);

}  // namespace Game::Character::Config
