#pragma once
// A TrueType font with a glyph atlas. Fonts are named in data/fonts/fonts.json:
//
//   { "default": { "family": "WenQuanYi Micro Hei", "paths": ["/usr/share/.../wqy-microhei.ttc"], "index": 0 },
//     "fonts": { "Latin": { "family": "DejaVu Sans", "paths": [...] }, "CJK": {...}, "Cyrillic": {...} },
//     "gui": { "font": "CJK", "size": 18 } }
//
// Each font is the first of its paths that exists, else what fontconfig gives
// for its family (from the Debian font packages; no font file is ours). The
// default font is CJK-capable; a text names another by its key in "fonts", and
// "gui" gives the immediate-mode GUI its font and size. Glyphs are rasterised
// on first use into the font's atlas texture; the default font's atlas also
// holds a block of white texels for untextured quads.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

class Font {
 public:
  struct Glyph {
    float advance = 0;  // pixels at the requested size
    Rect box;           // relative to the pen on the baseline, y up
    Vector4 uv{0, 0, 0, 0};
    bool visible = false;  // false for spaces and missing glyphs
  };

  // The default font; a font that cannot be found leaves texts without glyphs
  // (logged once) while layout still measures them with fallback metrics.
  static Font& Default();
  // Loads a font file; throws std::runtime_error naming the file when it cannot,
  // or when the file is not a font stb_truetype can read safely (empty, cut
  // short, a table past its end).
  static std::unique_ptr<Font> Load(const std::string& path, int faceIndex = 0);
  // What Load would refuse in the file, naming it; "" for a usable font.
  static std::string Check(const std::string& path, int faceIndex = 0);
  // The font file named by a fonts.json setting (or found through fontconfig).
  static std::string ResolveDefaultPath(int& faceIndex);
  // A font by its name in fonts.json ("" or "default": the default font),
  // loaded once. An unknown or missing font is logged once and the default
  // font stands in.
  static Font& Named(const std::string& name);
  // The file of a named font ("" when none is found), for the GUI's own loader.
  static std::string ResolvePath(const std::string& name, int& faceIndex);
  // The immediate-mode GUI's font name and size from fonts.json.
  struct GuiSetting {
    std::string font;
    float size = 18;
  };
  static GuiSetting Gui();
  // Reads fonts.json again (tests that point the data folder elsewhere); fonts
  // already loaded stay as they are.
  static void ReloadSettings();

  ~Font();
  bool loaded() const { return data_ != nullptr; }
  const std::string& path() const { return path_; }

  // Metrics at a pixel size.
  float Ascent(float size) const;
  float Descent(float size) const;  // negative
  float LineHeight(float size) const;
  bool HasGlyph(char32_t c) const;
  // The glyph of a character at a size; rasterised at rasterSize pixels (the
  // size on the screen) and measured at size.
  Glyph GetGlyph(char32_t c, float size, int rasterSize);
  float Kerning(char32_t a, char32_t b, float size) const;

  const render::TexturePtr& atlas();
  // Counts the atlases made by every font: a glyph's place in an atlas holds
  // while the count stands.
  static std::uint64_t AtlasGeneration();
  Vector2 whiteUV();

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<unsigned char>* data_ = nullptr;
  std::string path_;
};

}  // namespace engine::ui
