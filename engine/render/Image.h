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

// What a camera last drew into a render target (its targetTexture), read back
// to the CPU: RGBA8, rows bottom to top, width * height * 4 bytes. Headless
// nothing is drawn, and the target reads as its CPU pixels (transparent). False
// (rgba emptied) for a texture that is not a render target.
bool ReadRenderTarget(const Texture& target, std::vector<std::uint8_t>& rgba);
// The same as an image: a new texture holding the pixels; null when not a render target.
TexturePtr ReadRenderTarget(const Texture& target);

}  // namespace engine::render
