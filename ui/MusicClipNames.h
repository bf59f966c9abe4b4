#pragma once
// The names of the game's music for the credits. The music source and the car
// radio live with the front-end code above the UI, so they are read here
// through the registry, by their registered names and declared fields: the
// playlist's "Clips", and the radio's "Stations", each with its "AudioClips".
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace MusicClipNames {

inline constexpr const char* MusicType = "BackgroundMusic";
inline constexpr const char* RadioType = "RadioManager";

// The first live component of the world registered under that name, or null.
engine::Component* FindLive(std::string_view typeName);
// The component of an object tree (a template too) registered under that name, or null.
engine::Component* FindIn(const engine::SceneObject& root, std::string_view typeName);
// The name of the clip set on the audio source beside the component; empty when none.
std::string CurrentClip(const engine::Component& beside);
// The names of the clips in a list field; with `inner`, a list of records each
// holding a list of clips under that name.
std::vector<std::string> ClipList(const engine::Component& c, std::string_view field, std::string_view inner = {});
// The same read from a scene's data (data/scenes/NAME.json): the clips of the
// first component of that type among the scene's objects, at any depth. A
// scene that is missing or does not parse gives none (logged).
std::vector<std::string> SceneClipList(const std::string& scene, std::string_view typeName, std::string_view field,
                                       std::string_view inner = {});

// The credits' music lines: the current clip first, then the playlist and the
// radio's clips, leaving out every repeat of the current one.
std::vector<std::string> CreditLines(const std::string& current, const std::vector<std::string>& playlist,
                                     const std::vector<std::string>& radio);

}  // namespace MusicClipNames
