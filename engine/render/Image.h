#pragma once
// PNG files and screen captures.
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

// Encodes RGBA8 pixels (rows bottom to top, as textures and the screen keep
// them) into PNG bytes; empty on failure.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* rgba);
std::vector<std::uint8_t> EncodePng(const Texture& texture);
// Writes a PNG file; false (and the reason logged) when it cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba);
// Reads a PNG (or any format stb reads) into a texture; null with *error set on failure.
TexturePtr LoadPng(const std::string& path, std::string* error = nullptr);
TexturePtr DecodePng(const std::uint8_t* bytes, size_t size, std::string* error = nullptr);

// The last rendered frame at superSize times the screen resolution (1 when
// superSize < 1), rows bottom to top. Larger sizes render the frame again at
// that size. Headless there is no frame: false.
bool CaptureScreen(int superSize, std::vector<std::uint8_t>& rgba, int& width, int& height);
bool CaptureScreenshot(const std::string& path, int superSize = 1);

}  // namespace engine::render
