/*
 * Turns font files into glyphs that the UI can measure and draw. Settings are read from fonts.json
 * on first use and map a name to a file and face. The file's bytes are checked before stb_truetype
 * takes them, and a loaded Font keeps the bytes because stb goes on reading from them. Named and
 * Default hold on to the fonts they load, and Default stands in when a name leads nowhere.
 * GetGlyph rasterises on a cache miss, packs the bitmap into the atlas in rows, and scales the
 * cached measures to the requested size. None of this shared state is locked here.
 */
#include "engine/ui/Font.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Numbers.h"
#include "engine/reflect/Json.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace engine::ui {
namespace {

// Texels along each side of the atlas. The row packing and the uv divisions both rely on it
// matching the texture's real size.
constexpr int AtlasSize = 1024;
constexpr int WhiteBlock = 4;

// Fontconfig substitutes the closest font it has, so an uninstalled family usually still gives a
// file, of another family. The file name belongs to the match pattern and has to be copied out
// before that pattern is destroyed.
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

// Font files are big-endian: the bytes 1, 2 read as 258. Neither this nor U32 checks bounds, so
// the caller must have shown that the bytes exist.
std::uint32_t U16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] << 8 | b[at + 1]);
}
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) { return U16(b, at) << 16 | U16(b, at + 2); }

// What is wrong with a font file's bytes for stb_truetype, or "" when nothing is.
// stb trusts every offset and length in the file: a zero-byte or truncated file
// has it read past the end. So the size, the collection header, the face's table
// directory and the tables stb reads are checked first, then stb's own offset
// and info calls run on bytes known to hold what they read.
std::string FontFault(const std::vector<unsigned char>& b, int faceIndex, stbtt_fontinfo& info) {
  const std::size_t size = b.size();
  if (size == 0) return "the file is empty";
  if (size < 12) return "the file is too short for a font (" + std::to_string(size) + " bytes)";
  if (faceIndex < 0) return "no face " + std::to_string(faceIndex);
  // A collection has a 12-byte header and then a 4-byte offset per face, so face 1 needs 20 bytes.
  // An index beyond the face count is left to the next check.
  if (b[0] == 't' && b[1] == 't' && b[2] == 'c' && b[3] == 'f') {
    const std::uint32_t faces = U32(b, 8);
    if (static_cast<std::uint64_t>(faceIndex) < faces && 12 + 4 * (static_cast<std::uint64_t>(faceIndex) + 1) > size)
      return "the file is cut short in its list of faces";
  }
  if (faceIndex >= stbtt_GetNumberOfFonts(b.data())) return "not a TrueType font, or it has no face " +
                                                             std::to_string(faceIndex);
  const int offset = stbtt_GetFontOffsetForIndex(b.data(), faceIndex);
  if (offset < 0) return "not a TrueType font, or it has no face " + std::to_string(faceIndex);
  // Offsets are widened to 64 bits so that the sums below cannot wrap and pass a check by being
  // small.
  const std::uint64_t start = static_cast<std::uint32_t>(offset);
  if (start + 12 > size) return "the file is cut short before the face's tables";
  const std::uint32_t tables = U16(b, start + 4);
  // The directory is a 12-byte header and 16 bytes per table: 10 tables need 172 bytes from the
  // face's start.
  if (start + 12 + 16ull * tables > size) return "the file is cut short in the face's table directory";
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> found;  // tag: offset, length
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::size_t at = start + 12 + 16ull * i;
    const std::string tag(reinterpret_cast<const char*>(&b[at]), 4);
    const std::uint32_t from = U32(b, at + 8), length = U32(b, at + 12);
    if (static_cast<std::uint64_t>(from) + length > size)
      return "the file is cut short: its table '" + tag + "' runs past the end";
    // For a repeated tag emplace keeps the first record, which is also the one stb's own lookup
    // takes.
    found.emplace(tag, std::make_pair(from, length));
  }
  // The tables stb reads at fixed places: the bytes must be there.
  const std::pair<const char*, std::uint32_t> minimum[] = {{"head", 54}, {"hhea", 36}, {"maxp", 6}, {"cmap", 4}};
  // A table that is absent passes here; InitFont rejects a face lacking one it cannot do without.
  for (auto& [tag, bytes] : minimum)
    if (auto it = found.find(tag); it != found.end() && it->second.second < bytes)
      return std::string("its table '") + tag + "' is too short";
  // The table is a 4-byte header and 8 bytes per encoding record, so 3 records need 28 bytes.
  // InitFont walks these records.
  if (auto it = found.find("cmap"); it != found.end() && it->second.second >= 4)
    if (4 + 8ull * U16(b, it->second.first + 2) > it->second.second) return "its table 'cmap' is too short";
  // Fills info, which from here on points into b. It also fails when cmap or hmtx is missing, or
  // loca in a face with glyf, so the at() lookups below find their entries.
  if (!stbtt_InitFont(&info, b.data(), offset)) return "not a TrueType font stb can read";
  // What InitFont chose: the character map and the glyph locations.
  const auto& [cmapAt, cmapLength] = found.at("cmap");
  // index_map counts from the start of the file, not of the table, so it is compared with the
  // table's absolute range.
  const std::uint64_t map = static_cast<std::uint32_t>(info.index_map), cmapEnd = std::uint64_t{cmapAt} + cmapLength;
  if (map < cmapAt || map + 8 > cmapEnd) return "its character map runs past its table";
  const std::uint32_t format = U16(b, map);
  // Formats 12 and 13 keep a 32-bit length at byte 4; the others are read as having a 16-bit
  // length at byte 2. The 8 bytes checked above cover both.
  const std::uint64_t mapLength = format == 12 || format == 13 ? U32(b, map + 4) : U16(b, map + 2);
  if (map + mapLength > cmapEnd) return "its character map runs past its table";
  const std::uint32_t longMetrics = U16(b, static_cast<std::uint32_t>(info.hhea) + 34);
  // The first longMetrics glyphs take 4 bytes each and the rest 2. With 100 glyphs and 90 long
  // metrics the table needs 360 + 20 = 380 bytes.
  const std::uint64_t shortMetrics =
      static_cast<std::uint32_t>(info.numGlyphs) > longMetrics ? info.numGlyphs - longMetrics : 0;
  if (4ull * longMetrics + 2 * shortMetrics > found.at("hmtx").second) return "its table 'hmtx' is too short";
  // glyf is 0 for a face with CFF outlines, which has no glyph location table to check.
  if (info.glyf) {
    // One entry more than there are glyphs, because a glyph ends where the next entry begins.
    const std::uint64_t entries = static_cast<std::uint64_t>(info.numGlyphs) + 1;
    const auto& [locaAt, locaLength] = found.at("loca");
    const auto& glyf = found.at("glyf");
    if (entries * (info.indexToLocFormat ? 4 : 2) > locaLength) return "its table 'loca' is too short";
    for (std::uint64_t g = 0; g < entries; ++g) {
      // Short entries store half the offset, so 50 means byte 100. An offset equal to the table's
      // length is accepted: it marks the end of the last glyph.
      const std::uint64_t at = info.indexToLocFormat ? U32(b, locaAt + 4 * g) : 2ull * U16(b, locaAt + 2 * g);
      if (at > glyf.second) return "a glyph lies past the end of its table 'glyf'";
    }
  }
  return "";
}

}  // namespace

// info points into bytes, so bytes must not be resized or replaced once stb is set up. The three
// metrics are in font units, with descent normally negative.
struct Font::Impl {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  render::TexturePtr atlas;
  // The next free spot in the current atlas row, and the height of the tallest bitmap in that row
  // so far.
  int shelfX = WhiteBlock, shelfY = 0, shelfH = WhiteBlock;
  // Key: code point and raster size.
  std::unordered_map<std::uint64_t, Glyph> glyphs;
  // Glyph index by character, 0 when the font lacks it. It depends on the file alone, so it
  // survives an atlas rebuild.
  std::unordered_map<char32_t, int> indices;

  // Starts an empty atlas with the white block in its corner. The glyph cache has to be cleared
  // along with it, since its uv values refer to the old texture's contents.
  void MakeAtlas() {
    atlas = render::Texture::Create(AtlasSize, AtlasSize, nullptr, render::FilterMode::Bilinear, "ui:font-atlas");
    std::vector<std::uint8_t> white(WhiteBlock * WhiteBlock * 4, 255);
    atlas->SetPixels(0, 0, WhiteBlock, WhiteBlock, white.data());
    // One texel stays free after the block, so that bilinear sampling does not mix it with the
    // first glyph.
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

// Defined here because deleting impl_ needs the complete Impl type, which the header only
// declares.
Font::~Font() = default;

namespace {
// The file's bytes, checked for stb; throws naming the file when they will not do.
void ReadFontFile(const std::string& path, int faceIndex, std::vector<unsigned char>& bytes, stbtt_fontinfo& info) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  // The file type is tested too, because on Linux a directory can be opened as a stream and fails
  // only on reading.
  if (!std::filesystem::is_regular_file(path, ec) || !in) throw std::runtime_error("cannot open the font file " + path);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read the font file " + path);
  const std::string fault = FontFault(bytes, faceIndex, info);
  if (!fault.empty()) throw std::runtime_error(path + ": not a usable font: " + fault);
}
}  // namespace

// Runs the same reading and checks as Load on local buffers, and turns the exception into its
// text.
std::string Font::Check(const std::string& path, int faceIndex) {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  try {
    ReadFontFile(path, faceIndex, bytes, info);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::unique_ptr<Font> Font::Load(const std::string& path, int faceIndex) {
  auto f = std::unique_ptr<Font>(new Font());
  f->impl_ = std::make_unique<Impl>();
  // Reads straight into the Impl's own buffer. Reading into a local and copying would leave info
  // pointing at freed bytes.
  ReadFontFile(path, faceIndex, f->impl_->bytes, f->impl_->info);
  auto& b = f->impl_->bytes;
  stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent, &f->impl_->lineGap);
  // A non-null data_ is what loaded() reports. The vector lives in the heap-allocated Impl, so its
  // address stays the same for the font's life.
  f->data_ = &b;
  f->path_ = path;
  f->impl_->MakeAtlas();
  return f;
}

namespace {

struct FontEntry {
  std::string family;
  std::vector<std::string> paths;
  int index = 0;
};

// The initial values are what applies without a fonts.json: a CJK family looked up through
// fontconfig and no named fonts.
struct FontSettings {
  FontEntry fallback{"WenQuanYi Micro Hei", {}, 0};
  std::map<std::string, FontEntry, std::less<>> fonts;
  Font::GuiSetting gui;
  bool read = false;
};

FontSettings& Settings() {
  static FontSettings s;
  return s;
}

std::map<std::string, std::unique_ptr<Font>, std::less<>>& NamedFonts() {
  static std::map<std::string, std::unique_ptr<Font>, std::less<>> m;
  return m;
}

// A mistyped key would silently give another font, so every key is checked.
FontEntry ReadEntry(const Json& j, const std::string& where) {
  const std::string file = "fonts/fonts.json";
  if (!j.is_object()) throw reflect::DataError(file + ": " + where + ": expected an object");
  FontEntry e;
  e.family.clear();
  for (auto& [k, v] : j.items()) {
    // The first three branches need both the key and its type to match. A known key with the wrong
    // type falls through to its own message, and anything else is an unknown key.
    if (k == "family" && v.is_string())
      e.family = v.get<std::string>();
    else if (k == "index" && v.is_number_integer()) {
      reflect::ReadContext c;
      c.file = file + ": " + where;
      c.field = k;
      e.index = reflect::Number<int>(v, c);
      if (e.index < 0) throw reflect::DataError(file + ": " + where + ": field \"index\": a face number of 0 or more");
    } else if (k == "paths" && v.is_array()) {
      for (const auto& p : v) {
        if (!p.is_string()) throw reflect::DataError(file + ": " + where + ": field \"paths\": expected texts");
        e.paths.push_back(p.get<std::string>());
      }
    } else if (k == "family" || k == "index" || k == "paths")
      throw reflect::DataError(file + ": " + where + ": field \"" + k + "\" has the wrong type");
    else
      reflect::FailUnknownKey(file, where, k, reflect::Keys({"family", "paths", "index"}));
  }
  if (e.family.empty() && e.paths.empty())
    throw reflect::DataError(file + ": " + where + ": needs a \"family\" or \"paths\"");
  return e;
}

void ReadSettings() {
  FontSettings& s = Settings();
  if (s.read) return;
  // Set before parsing, so a faulty file is logged once rather than at each lookup, until
  // ReloadSettings clears the flag.
  s.read = true;
  const std::string path = app::Application::DataPath() + "/fonts/fonts.json";
  if (!std::filesystem::exists(path)) return;
  try {
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Json j = reflect::ParseDataText(text, "fonts/fonts.json");
    if (!j.is_object()) throw reflect::DataError("fonts/fonts.json: expected an object");
    for (auto& [k, v] : j.items()) {
      if (k == "default") {
        s.fallback = ReadEntry(v, "\"default\"");
      } else if (k == "fonts") {
        if (!v.is_object())
          throw reflect::DataError("fonts/fonts.json: \"fonts\": expected an object of fonts by name");
        // The right side is evaluated first, so an entry that throws adds no empty font under its
        // name.
        for (auto& [name, f] : v.items()) s.fonts[name] = ReadEntry(f, "font \"" + name + "\"");
      } else if (k == "gui") {
        if (!v.is_object()) throw reflect::DataError("fonts/fonts.json: \"gui\": expected an object");
        for (auto& [gk, gv] : v.items()) {
          if (gk == "font" && gv.is_string())
            s.gui.font = gv.get<std::string>();
          else if (gk == "size" && gv.is_number()) {
            // A size that fits a float and is above 0 (1e39 would be infinity).
            reflect::ReadContext c;
            c.file = "fonts/fonts.json: \"gui\"";
            c.field = gk;
            s.gui.size = reflect::NumberAbove<float>(gv, 0, c);
          }
          else if (gk != "font" && gk != "size")
            reflect::FailUnknownKey("fonts/fonts.json", "\"gui\"", gk, reflect::Keys({"font", "size"}));
          else
            throw reflect::DataError("fonts/fonts.json: \"gui\": malformed key \"" + gk +
                                     "\" (font: a name, size: pixels)");
        }
      } else {
        reflect::FailUnknownKey("fonts/fonts.json", "", k, reflect::Keys({"default", "fonts", "gui"}));
      }
    }
    // Checked after the loop because "gui" may be visited before "fonts".
    if (!s.gui.font.empty() && s.gui.font != "default" && !s.fonts.count(s.gui.font))
      throw reflect::DataError("fonts/fonts.json: \"gui\": field \"font\": no font named \"" + s.gui.font + "\"");
  } catch (const std::exception& e) {
    // The game still shows text with the system's CJK font; the fault is named.
    log::Error("{}: font settings not read ({}); looking fonts up by family", path, e.what());
  }
}

// Takes the first path that exists without testing that it is a usable font; that is left to Load.
// The entry's face index also applies to a file found by family.
std::string Resolve(const FontEntry& e, int& faceIndex) {
  faceIndex = e.index;
  for (const auto& p : e.paths)
    if (std::filesystem::exists(p)) return p;
  return e.family.empty() ? std::string() : FontconfigLookup(e.family);
}

}  // namespace

std::string Font::ResolveDefaultPath(int& faceIndex) {
  ReadSettings();
  return Resolve(Settings().fallback, faceIndex);
}

std::string Font::ResolvePath(const std::string& name, int& faceIndex) {
  ReadSettings();
  if (name.empty() || name == "default") return ResolveDefaultPath(faceIndex);
  auto it = Settings().fonts.find(name);
  if (it == Settings().fonts.end()) {
    faceIndex = 0;
    return {};
  }
  return Resolve(it->second, faceIndex);
}

Font::GuiSetting Font::Gui() {
  ReadSettings();
  return Settings().gui;
}

void Font::ReloadSettings() {
  // The fresh object has read unset, so the file is read again at the next lookup, not here.
  Settings() = FontSettings{};
  // Loaded fonts stay: texts keep pointers to them. Names that found nothing are tried again.
  std::erase_if(NamedFonts(), [](const auto& entry) { return !entry.second; });
}

// A name that fails is stored as a null entry. Later calls then go to the default font without
// another log line or file lookup.
Font& Font::Named(const std::string& name) {
  if (name.empty() || name == "default") return Default();
  auto& fonts = NamedFonts();
  if (auto it = fonts.find(name); it != fonts.end()) return it->second ? *it->second : Default();
  ReadSettings();
  std::unique_ptr<Font> loaded;
  // Tested separately because ResolvePath gives an empty path both for an unknown name and for a
  // font whose file is not found.
  if (!Settings().fonts.count(name)) {
    log::Error("UI font \"{}\" is not named in fonts/fonts.json; the default font stands in", name);
  } else {
    int index = 0;
    const std::string path = ResolvePath(name, index);
    try {
      if (path.empty()) throw std::runtime_error("no font file found");
      loaded = Load(path, index);
    } catch (const std::exception& e) {
      log::Warning("UI font \"{}\": {}; the default font stands in", name, e.what());
    }
  }
  auto& slot = fonts[name];
  slot = std::move(loaded);
  return slot ? *slot : Default();
}

// The static's initialiser runs once, so the font is chosen at the first call and ReloadSettings
// does not change it.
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

// A size means ascent minus descent, as in stbtt_ScaleForPixelHeight, so metrics and glyphs agree.
// With 1900 and -500 units, size 24 gives 1900 * 24 / 2400 = 19 pixels.
float Font::Ascent(float size) const {
  const float h = static_cast<float>(impl_->ascent - impl_->descent);
  return h > 0 ? impl_->ascent * size / h : size * 0.8f;
}
float Font::Descent(float size) const {
  const float h = static_cast<float>(impl_->ascent - impl_->descent);
  return h > 0 ? impl_->descent * size / h : -size * 0.2f;
}
// Adds the line gap on top of the size: 1900, -500 and a gap of 100 give 25 pixels at size 24.
float Font::LineHeight(float size) const {
  const float h = static_cast<float>(impl_->ascent - impl_->descent);
  return h > 0 ? (impl_->ascent - impl_->descent + impl_->lineGap) * size / h : size;
}

// Index 0 is the font's missing-glyph shape, so it counts as not having the character.
bool Font::HasGlyph(char32_t c) const { return loaded() && impl_->Index(c) != 0; }

float Font::Kerning(char32_t a, char32_t b, float size) const {
  if (!loaded()) return 0;
  const float scale = stbtt_ScaleForPixelHeight(&impl_->info, size);
  return stbtt_GetGlyphKernAdvance(&impl_->info, impl_->Index(a), impl_->Index(b)) * scale;
}

Font::Glyph Font::GetGlyph(char32_t c, float size, int rasterSize) {
  // Keeps the divisor below above zero and limits how much of the atlas one glyph can take.
  rasterSize = std::clamp(rasterSize, 4, 256);
  // The character fills the upper half and the raster size the lower, so 'A' at 18 and at 36 are
  // separate entries.
  const std::uint64_t key = (static_cast<std::uint64_t>(c) << 32) | static_cast<std::uint32_t>(rasterSize);
  auto& cache = impl_->glyphs;
  if (auto it = cache.find(key); it != cache.end()) {
    // Measured at the asked size; the raster is shared by every size that maps to it.
    Glyph scaled = it->second;
    // Cached measures are in raster pixels. Size 18 from a raster of 36 gives k = 0.5, so an
    // advance of 20 becomes 10; uv is left alone because the texels do not move.
    const float k = size / rasterSize;
    scaled.advance *= k;
    scaled.box = {scaled.box.x * k, scaled.box.y * k, scaled.box.width * k, scaled.box.height * k};
    return scaled;
  }
  Glyph g;
  if (!loaded()) {
    // Without a font each character is half as wide as its size, which lets layout go on.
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
    // Spaces and missing characters keep their advance and are cached as not visible, taking no
    // atlas room.
    if (index != 0 && w > 0 && h > 0 && !stbtt_IsGlyphEmpty(&info, index)) {
      // The row is full: the next starts one texel above the tallest bitmap in this one. After a
      // row 20 high at y 0 it begins at y 21.
      if (impl_->shelfX + w + 1 > AtlasSize) {
        impl_->shelfX = 0;
        impl_->shelfY += impl_->shelfH + 1;
        impl_->shelfH = 0;
      }
      if (impl_->shelfY + h + 1 > AtlasSize) {
        // Full: start over; the glyphs in use come back on their next request.
        log::Warning("UI font atlas full; rebuilt");
        // This empties the map that cache refers to but keeps the map itself, so the reference
        // stays valid for the store below.
        impl_->MakeAtlas();
      }
      std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
      stbtt_MakeGlyphBitmap(&info, coverage.data(), w, h, w, scale, scale, index);
      // Colour stays white and only alpha carries the coverage.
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
      // The last two components are a width and height, not the far corner.
      g.uv = {static_cast<float>(ax) / AtlasSize, static_cast<float>(ay) / AtlasSize, static_cast<float>(w) / AtlasSize,
              static_cast<float>(h) / AtlasSize};
    }
  }
  // Stored at raster size, then fetched through the hit path above so that scaling happens in one
  // place. The raster size is already clamped, so the key matches and the call goes one level
  // deep.
  cache[key] = g;
  return GetGlyph(c, size, rasterSize);
}

const render::TexturePtr& Font::atlas() { return impl_->atlas; }

// The centre of the white block, 2 / 1024 on both axes, where bilinear filtering meets only white
// texels.
Vector2 Font::whiteUV() { return {(WhiteBlock * 0.5f) / AtlasSize, (WhiteBlock * 0.5f) / AtlasSize}; }

}  // namespace engine::ui
