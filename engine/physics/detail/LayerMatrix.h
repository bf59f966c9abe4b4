#pragma once
// The collision matrix between the 32 layers, and the layer names from data.
#include <cstdint>
#include <string>

namespace engine::physics::detail {

bool LayersCollide(int a, int b);
void SetLayersCollide(int a, int b, bool collide);
std::uint32_t CollisionMaskOf(int layer);
void ResetLayerMatrix();
// Reads layer names and ignored pairs from a JSON text; throws reflect::DataError
// naming the file and the entry that is wrong.
void LoadLayerSettings(const std::string& text, const std::string& file);
// The layer file as the physics facility starts with it: a missing, empty or
// broken file is logged and the built-in layers (the ones the shipped scenes
// use, with their collision pairs) take its place. Null text: no file.
void ApplyLayerFile(const std::string* text, const std::string& file);

}  // namespace engine::physics::detail
