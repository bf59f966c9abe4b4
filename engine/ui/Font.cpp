#include "engine/ui/Font.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Json.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace engine::ui {
namespace {

constexpr int AtlasSize = 1024;
constexpr int WhiteBlock = 4;

std::string FontconfigLookup(const std::string& family) {
  std::string found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  if (FcPattern* match = FcFontMatch(config, pat, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) found = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  FcConfigDestroy(config);
  return found;
}

}  // namespace

struct Font::Impl {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  render::TexturePtr atlas;
  int shelfX = WhiteBlock, shelfY = 0, shelfH = WhiteBlock;
  // Key: code point and raster size.
  std::unordered_map<std::uint64_t, Glyph> glyphs;
  std::unordered_map<char32_t, int> indices;

  void MakeAtlas() {
    atlas = render::Texture::Create(AtlasSize, AtlasSize, nullptr, render::FilterMode::Bilinear, "ui:font-atlas");
    std::vector<std::uint8_t> white(WhiteBlock * WhiteBlock * 4, 255);
    atlas->SetPixels(0, 0, WhiteBlock, WhiteBlock, white.data());
    shelfX = WhiteBlock + 1;
    shelfY = 0;
    shelfH = WhiteBlock;
    glyphs.clear();
  }
  int Index(char32_t c) {
    auto it = indices.find(c);
    if (it != indices.end()) return it->second;
    const int i = bytes.empty() ? 0 : stbtt_FindGlyphIndex(&info, static_cast<int>(c));
    indices[c] = i;
    return i;
  }
};

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, int faceIndex) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the font file " + path);
  auto f = std::unique_ptr<Font>(new Font());
  f->impl_ = std::make_unique<Impl>();
  in.seekg(0, std::ios::end);
  const auto length = static_cast<size_t>(in.tellg());
  in.seekg(0);
  f->impl_->bytes.resize(length);
  in.read(reinterpret_cast<char*>(f->impl_->bytes.data()), static_cast<std::streamsize>(length));
  auto& b = f->impl_->bytes;
  const int offset = stbtt_GetFontOffsetForIndex(b.data(), faceIndex);
  if (offset < 0 || !stbtt_InitFont(&f->impl_->info, b.data(), offset))
    throw std::runtime_error("not a TrueType font (or no face " + std::to_string(faceIndex) + "): " + path);
  stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent, &f->impl_->lineGap);
  f->data_ = &b;
  f->path_ = path;
  f->impl_->MakeAtlas();
  return f;
}

std::string Font::ResolveDefaultPath(int& faceIndex) {
  faceIndex = 0;
  std::string family = "WenQuanYi Micro Hei";
  const std::string settings = app::Application::DataPath() + "/fonts/fonts.json";
  if (std::filesystem::exists(settings)) {
    try {
      std::ifstream in(settings);
      const Json j = Json::parse(in);
      const Json& d = j.at("default");
      if (d.contains("index")) faceIndex = d["index"].get<int>();
      if (d.contains("family")) family = d["family"].get<std::string>();
      if (d.contains("paths"))
        for (const auto& p : d["paths"])
          if (std::filesystem::exists(p.get<std::string>())) return p.get<std::string>();
    } catch (const std::exception& e) {
      log::Error("{}: font settings not read ({}); looking the font up by family", settings, e.what());
    }
  }
  return FontconfigLookup(family);
}

Font& Font::Default() {
  static std::unique_ptr<Font> font = [] {
    int index = 0;
    const std::string path = ResolveDefaultPath(index);
    try {
      if (path.empty()) throw std::runtime_error("no font file found for the UI");
      return Load(path, index);
    } catch (const std::exception& e) {
      log::Error("UI font: {}; texts are measured but not drawn", e.what());
      auto f = std::unique_ptr<Font>(new Font());
      f->impl_ = std::make_unique<Impl>();
      f->impl_->ascent = 800;
      f->impl_->descent = -200;
      f->impl_->MakeAtlas();
      return f;
    }
  }();
  return *font;
}

float Font::Ascent(float size) const {
  const float h = static_cast<float>(impl_->ascent - impl_->descent);
  return h > 0 ? impl_->ascent * size / h : size * 0.8f;
}
float Font::Descent(float size) const {
  const float h = static_cast<float>(impl_->ascent - impl_->descent);
  return h > 0 ? impl_->descent * size / h : -size * 0.2f;
}
float Font::LineHeight(float size) const {
  const float h = static_cast<float>(impl_->ascent - impl_->descent);
  return h > 0 ? (impl_->ascent - impl_->descent + impl_->lineGap) * size / h : size;
}

bool Font::HasGlyph(char32_t c) const { return loaded() && impl_->Index(c) != 0; }

float Font::Kerning(char32_t a, char32_t b, float size) const {
  if (!loaded()) return 0;
  const float scale = stbtt_ScaleForPixelHeight(&impl_->info, size);
  return stbtt_GetGlyphKernAdvance(&impl_->info, impl_->Index(a), impl_->Index(b)) * scale;
}

Font::Glyph Font::GetGlyph(char32_t c, float size, int rasterSize) {
  rasterSize = std::clamp(rasterSize, 4, 256);
  const std::uint64_t key = (static_cast<std::uint64_t>(c) << 32) | static_cast<std::uint32_t>(rasterSize);
  auto& cache = impl_->glyphs;
  if (auto it = cache.find(key); it != cache.end()) {
    // Measured at the asked size; the raster is shared by every size that maps to it.
    Glyph scaled = it->second;
    const float k = size / rasterSize;
    scaled.advance *= k;
    scaled.box = {scaled.box.x * k, scaled.box.y * k, scaled.box.width * k, scaled.box.height * k};
    return scaled;
  }
  Glyph g;
  if (!loaded()) {
    g.advance = rasterSize * 0.5f;
  } else {
    auto& info = impl_->info;
    const int index = impl_->Index(c);
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(rasterSize));
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
    g.advance = adv * scale;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (index != 0 && w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&info, index)) {
      if (impl_->shelfX + w + 1 > AtlasSize) {
        impl_->shelfX = 0;
        impl_->shelfY += impl_->shelfH + 1;
        impl_->shelfH = 0;
      }
      if (impl_->shelfY + h + 1 > AtlasSize) {
        // Full: start over; the glyphs in use come back on their next request.
        log::Warning("UI font atlas full; rebuilt");
        impl_->MakeAtlas();
      }
      std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
      stbtt_MakeGlyphBitmap(&info, coverage.data(), w, h, w, scale, scale, index);
      std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
      // stb's rows go top to bottom; the texture's go bottom to top.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + 3] = coverage[static_cast<size_t>(y) * w + x];
      const int ax = impl_->shelfX, ay = impl_->shelfY;
      impl_->atlas->SetPixels(ax, ay, w, h, rgba.data());
      impl_->shelfX += w + 1;
      impl_->shelfH = std::max(impl_->shelfH, h);
      g.visible = true;
      // stb's y grows downward from the baseline.
      g.box = {static_cast<float>(x0), static_cast<float>(-y1), static_cast<float>(w), static_cast<float>(h)};
      g.uv = {static_cast<float>(ax) / AtlasSize, static_cast<float>(ay) / AtlasSize, static_cast<float>(w) / AtlasSize,
              static_cast<float>(h) / AtlasSize};
    }
  }
  cache[key] = g;
  return GetGlyph(c, size, rasterSize);
}

const render::TexturePtr& Font::atlas() { return impl_->atlas; }

Vector2 Font::whiteUV() { return {(WhiteBlock * 0.5f) / AtlasSize, (WhiteBlock * 0.5f) / AtlasSize}; }

}  // namespace engine::ui
