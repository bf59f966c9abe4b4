/*
 * Turns a UTF-8 string with optional colour tags into positioned glyph quads, and measures it for
 * layout. ParseInto() decodes the text and resolves the tags, LayoutInto() breaks the characters
 * into lines and places them, and Populate() emits shadow, outline and glyph quads from the placed
 * list. Drawing and measuring each keep a key of the inputs they last used and redo the work only
 * when one differs. Parsing and layout share the buffers in scratch_, so their contents last only
 * until the next parse or layout.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Characters that may start or end a line without a space beside them.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

int Hex(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Accepts #RRGGBB, #RRGGBBAA or one of the names below, matched in lower case. Alpha stays 1 when
// not given, and anything else yields no colour.
std::optional<Color> ParseColor(std::u32string_view v) {
  if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
    float ch[4] = {0, 0, 0, 1};
    // i steps over digit pairs after the '#': 0, 2 and 4 for seven characters, plus 6 for nine.
    // "#FF8000" gives 1, 128/255 and 0.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      const int hi = Hex(v[i + 1]), lo = Hex(v[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      ch[i / 2] = (hi * 16 + lo) / 255.f;
    }
    return Color(ch[0], ch[1], ch[2], ch[3]);
  }
  static const std::pair<const char32_t*, Color> named[] = {
      {U"red", {1, 0, 0, 1}},        {U"green", {0, 0.5f, 0, 1}},     {U"blue", {0, 0, 1, 1}},
      {U"white", {1, 1, 1, 1}},      {U"black", {0, 0, 0, 1}},        {U"yellow", {1, 0.92f, 0.016f, 1}},
      {U"orange", {1, 0.65f, 0, 1}}, {U"grey", {0.5f, 0.5f, 0.5f, 1}}};
  for (auto& [n, c] : named)
    if (v == n) return c;
  return std::nullopt;
}

}  // namespace

void DecodeUtf8Into(const std::string& s, std::u32string& out) {
  out.clear();
  // A character takes at least one byte, so the byte count is enough room.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte announces, or -1 when it cannot start a
    // sequence. E2 82 AC gives n = 2 and builds up 0x2, 0x82, then 0x20AC.
    int n;
    char32_t c;
    if (b < 0x80)
      n = 0, c = b;
    else if ((b >> 5) == 6)
      n = 1, c = b & 0x1F;
    else if ((b >> 4) == 14)
      n = 2, c = b & 0x0F;
    else if ((b >> 3) == 30)
      n = 3, c = b & 0x07;
    else
      n = -1, c = 0;
    bool ok = n >= 0;
    for (int k = 1; ok && k <= n; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      // A broken sequence shows as one replacement character per bad byte.
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so decoding resumes at the very next one. E2 82 41 becomes
      // two replacement characters and then 'A', which is not swallowed.
      ++i;
      continue;
    }
    out.push_back(c);
    i += n + 1;
  }
}

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  DecodeUtf8Into(s, out);
  return out;
}

// The reverse of decoding: the size of the code point picks one to four bytes, with six bits in
// each continuation byte. U+00E9 becomes C3 A9.
std::string EncodeUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<Text::StyledChar> Text::Parse(const std::string& utf8, bool rich) {
  std::vector<StyledChar> out;
  Scratch scratch;
  ParseInto(utf8, rich, out, scratch);
  return out;
}

// Colours nest through a stack, and each character takes the top one. Only scratch.decoded and
// scratch.colors are used as working space, which is why out may be scratch.parsed.
void Text::ParseInto(const std::string& utf8, bool rich, std::vector<StyledChar>& out, Scratch& scratch) {
  std::u32string& s = scratch.decoded;
  DecodeUtf8Into(utf8, s);
  out.clear();
  out.reserve(s.size());
  std::vector<Color>& stack = scratch.colors;
  stack.clear();
  static constexpr std::u32string_view open = U"<color=", close = U"</color>";
  const std::u32string_view all(s);
  for (size_t i = 0; i < s.size();) {
    if (rich && s[i] == '<') {
      if (all.substr(i, open.size()) == open) {
        const size_t end = s.find('>', i + open.size());
        if (end != std::u32string::npos) {
          std::u32string_view value = all.substr(i + open.size(), end - i - open.size());
          // The value may be wrapped in a matching pair of single or double quotes.
          if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
          // A tag with an unknown colour or no '>' falls through and is shown as ordinary text. So
          // is a closing tag when no colour is open.
          if (auto c = ParseColor(value)) {
            stack.push_back(*c);
            i = end + 1;
            continue;
          }
        }
      } else if (!stack.empty() && all.substr(i, close.size()) == close) {
        stack.pop_back();
        i += close.size();
        continue;
      }
    }
    StyledChar sc{s[i], false, Color::White()};
    if (!stack.empty()) {
      sc.hasColor = true;
      sc.color = stack.back();
    }
    out.push_back(sc);
    ++i;
  }
}

std::vector<Text::Placed> Text::LayoutGlyphs(float width, std::vector<std::u32string>* linesOut, float* heightOut) {
  std::vector<Placed> placed;
  LayoutInto(width, &placed, linesOut, heightOut);
  return placed;
}

// Lays the text out for the given width and fills only the outputs that are asked for. placed is
// cleared first, while linesOut is appended to.
void Text::LayoutInto(float width, std::vector<Placed>* placed, std::vector<std::u32string>* linesOut,
                      float* heightOut) {
  // Every buffer is kept between layouts: a text that changes every frame (a
  // counter) lays out without touching the heap once they are at size.
  Font& face = GetFont();
  const float size = static_cast<float>(std::max(1, fontSize));
  // Glyphs are rasterised at the canvas scale but laid out in local units: font size 20 at scale
  // 1.5 rasterises at 30 while advances are asked for at 20.
  const int raster = std::max(1, static_cast<int>(std::lround(size * (canvas() ? canvas()->scaleFactor() : 1.f))));
  Scratch& sc = scratch_;
  ParseInto(text, richText, sc.parsed, sc);
  const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && width > 0;

  // Lines are spans of one flat character list: a wrapped tail becomes the
  // next line by moving a boundary, and trailing spaces by shortening a span.
  std::vector<StyledChar>& chars = sc.chars;
  std::vector<float>& adv = sc.advances;
  std::vector<LineSpan>& lines = sc.lines;
  chars.clear();
  adv.clear();
  lines.clear();
  lines.push_back({0, 0, 0});
  // Counts the characters that can stay on the line if it has to break; 0 means no break point
  // yet.
  size_t lastBreak = 0;  // from the current line's start
  auto trimEnd = [&](LineSpan& l) {
    while (l.end > l.begin && chars[l.end - 1].c == ' ') {
      l.width -= adv[l.end - 1];
      --l.end;
    }
  };
  auto newLine = [&] { lines.push_back({chars.size(), chars.size(), 0}); };
  for (const StyledChar& ch : sc.parsed) {
    if (ch.c == '\n') {
      newLine();
      lastBreak = 0;
      continue;
    }
    if (ch.c == '\r') continue;
    const float a = face.GetGlyph(ch.c, size, raster).advance;
    LineSpan* cur = &lines.back();
    // The small tolerance keeps rounding from wrapping a line that just fits. A line must already
    // hold a character, so even a width narrower than one glyph makes progress.
    if (wrap && cur->width + a > width + 0.01f && cur->end > cur->begin) {
      // A space that does not fit becomes the line break itself and is dropped.
      if (ch.c == ' ') {
        trimEnd(*cur);
        newLine();
        lastBreak = 0;
        continue;
      }
      // With advances of 10 and a width of 80, "hello world" overflows at the 'r': count is 8 and
      // lastBreak is 6, so "wo" moves to the next line and "hello " is trimmed to a width of 50.
      // With no break point inside the line, nothing moves and the word is split at the current
      // character.
      LineSpan next{chars.size(), chars.size(), 0};
      const size_t count = cur->end - cur->begin;
      if (lastBreak > 0 && lastBreak < count) {
        next.begin = cur->begin + lastBreak;
        next.end = cur->end;
        for (size_t k = next.begin; k < next.end; ++k) next.width += adv[k];
        cur->end = next.begin;
        cur->width -= next.width;
      }
      trimEnd(*cur);
      lines.push_back(next);
      // push_back may have reallocated the lines, so the old pointer must not be used again.
      cur = &lines.back();
      lastBreak = 0;
    }
    // Allows a break before this character; the same test after it is added allows one behind it.
    if (IsCjk(ch.c) && cur->end > cur->begin) lastBreak = cur->end - cur->begin;
    chars.push_back(ch);
    adv.push_back(a);
    ++cur->end;
    cur->width += a;
    if (ch.c == ' ' || IsCjk(ch.c)) lastBreak = cur->end - cur->begin;
  }

  const Rect r = rectTransform() ? rectTransform()->cachedRect() : Rect{};
  const float lineH = face.LineHeight(size) * lineSpacing;
  const float ascent = face.Ascent(size);
  const float total = lineH * static_cast<float>(lines.size());
  // Counts every line, including those that truncation leaves out below.
  if (heightOut) *heightOut = total;
  if (placed) placed->clear();
  if (!placed && !linesOut) return;
  const Vector2 align = AnchorFraction(alignment);
  // Spare height is shared out by the alignment: a rect 100 high with 40 of text and align.y of
  // 0.5 starts 30 below its top edge. Text taller than the rect makes the spare height negative
  // and spills out by the same rule.
  const float top = r.yMax() - (r.height - total) * (1.f - align.y);
  for (size_t li = 0; li < lines.size(); ++li) {
    const LineSpan& l = lines[li];
    const float baseline = top - ascent - lineH * static_cast<float>(li);
    // The first line is kept even when it does not fit. Later ones are dropped from the first
    // whose bottom falls more than half a unit below the rect.
    if (verticalOverflow == VerticalWrapMode::Truncate && li > 0 && baseline + face.Descent(size) < r.y - 0.5f) break;
    if (linesOut) {
      std::u32string s;
      for (size_t k = l.begin; k < l.end; ++k) s.push_back(chars[k].c);
      linesOut->push_back(std::move(s));
    }
    if (!placed) continue;
    float x = r.x + (r.width - l.width) * align.x;
    for (size_t k = l.begin; k < l.end; ++k) {
      placed->push_back({chars[k].c, {x, baseline}, chars[k].hasColor ? chars[k].color : color, static_cast<int>(li)});
      x += adv[k];
    }
  }
}

std::vector<std::u32string> Text::Lines() {
  std::vector<std::u32string> lines;
  LayoutGlyphs(rectTransform() ? rectTransform()->cachedRect().width : 0, &lines);
  return lines;
}

// Returns whether the stored measurements still match the inputs. If not, it stores the new inputs
// and drops both measurements, so callers must run it before setting their own have flag.
// Alignment and vertical overflow are not in the key because neither changes the measured size.
bool Text::MeasuredStill() {
  const float size = static_cast<float>(std::max(1, fontSize));
  const MeasureKey key{fontSize,
                       std::max(1, static_cast<int>(std::lround(size * (canvas() ? canvas()->scaleFactor() : 1.f)))),
                       static_cast<int>(horizontalOverflow), richText, lineSpacing};
  if (key == measureKey_ && measuredText_ == text && measuredFont_ == font) return true;
  measureKey_ = key;
  measuredText_ = text;
  measuredFont_ = font;
  haveWidth_ = haveHeight_ = false;
  return false;
}

float Text::preferredWidth() {
  // Layout groups ask every frame; measuring allocates, so a steady text answers from its last measure.
  if (MeasuredStill() && haveWidth_) return preferredWidth_;
  haveWidth_ = true;
  return preferredWidth_ = MeasureWidth();
}

float Text::preferredHeight() {
  const float width = rectTransform() ? rectTransform()->rect().width : 0;
  // Wrapping makes the height depend on the width, so the width it was measured for has to match
  // too.
  if (MeasuredStill() && haveHeight_ && heightForWidth_ == width) return preferredHeight_;
  float h = 0;
  LayoutInto(width, nullptr, nullptr, &h);
  haveHeight_ = true;
  heightForWidth_ = width;
  return preferredHeight_ = h;
}

// The widest line as split by newlines alone, with no wrapping: this is the width the text would
// like to have.
float Text::MeasureWidth() {
  Font& face = GetFont();
  const float size = static_cast<float>(std::max(1, fontSize));
  ParseInto(text, richText, scratch_.parsed, scratch_);
  float w = 0, lw = 0;
  for (const StyledChar& sc : scratch_.parsed) {
    if (sc.c == '\n') {
      w = std::max(w, lw);
      lw = 0;
      continue;
    }
    lw += face.GetGlyph(sc.c, size, static_cast<int>(size)).advance;
  }
  return std::max(w, lw);
}

Vector2 Text::preferredSize() const {
  // Measuring updates the cached results and scratch buffers, hence the cast in a const method.
  auto* self = const_cast<Text*>(this);
  return {self->preferredWidth(), self->preferredHeight()};
}

void Text::Populate(GraphicMesh& mesh) {
  const RectTransform* rt = rectTransform();
  if (!rt || text.empty()) return;
  Font& glyphs = GetFont();
  const float size = static_cast<float>(std::max(1, fontSize));
  const int raster = std::max(1, static_cast<int>(std::lround(size * (canvas() ? canvas()->scaleFactor() : 1.f))));
  // Holds whatever else affects the placed list. The colour belongs here because it is stored in
  // each placed character that has no tag colour.
  const LayoutKey key{fontSize,
                      raster,
                      static_cast<int>(alignment),
                      static_cast<int>(horizontalOverflow),
                      static_cast<int>(verticalOverflow),
                      richText,
                      lineSpacing,
                      rt->cachedRect(),
                      color};
  // The strings are compared where they are: a key holding copies would allocate every frame.
  if (!haveDrawn_ || !(key == drawnKey_) || drawnText_ != text || drawnFont_ != font) {
    LayoutInto(rt->cachedRect().width, &drawn_, nullptr, nullptr);
    drawnKey_ = key;
    drawnText_ = text;
    drawnFont_ = font;
    haveDrawn_ = true;
  }
  mesh.texture = glyphs.atlas();
  // Shadows under outlines under glyphs, so no glyph's outline covers its neighbour.
  auto pass = [&](Vector2 offset, const Color* over) {
    for (const Placed& p : drawn_) {
      // Looked up again on each fill, since the placed list keeps characters and pen positions but
      // no atlas coordinates. It therefore stays usable when the atlas is rebuilt.
      const Font::Glyph g = glyphs.GetGlyph(p.c, size, raster);
      if (!g.visible) continue;
      Color c = over ? *over : p.color;
      c.a *= color.a;
      if (over) c.a *= p.color.a;
      AddLocalRect(mesh, {p.pen.x + g.box.x + offset.x, p.pen.y + g.box.y + offset.y, g.box.width, g.box.height}, g.uv,
                   c);
    }
  };
  if (shadowOffset != Vector2(0, 0) && shadowColor.a > 0) pass(shadowOffset, &shadowColor);
  if (outlineWidth > 0 && outlineColor.a > 0) {
    const float w = outlineWidth;
    // The outline is four copies of the text, shifted along the diagonals.
    for (Vector2 d : {Vector2(w, w), Vector2(-w, w), Vector2(w, -w), Vector2(-w, -w)}) pass(d, &outlineColor);
  }
  pass({0, 0}, nullptr);
  // A glyph rasterised above may have rebuilt a full atlas: use the current one.
  mesh.texture = glyphs.atlas();
}

// Compares and stores in one step, so a change is reported once and the next call returns false.
bool Text::ContentChanged() {
  const Style now{fontSize,     static_cast<int>(alignment), static_cast<int>(horizontalOverflow),
                  static_cast<int>(verticalOverflow), richText, lineSpacing, outlineWidth, outlineColor,
                  shadowColor,  shadowOffset};
  if (now == filledStyle_ && filledText_ == text && filledFont_ == font) return false;
  filledStyle_ = now;
  // Assigned into kept strings: a counter's text reuses their capacity.
  filledText_ = text;
  filledFont_ = font;
  return true;
}

Font& Text::GetFont() {
  // Looked up again only when the name changes, so a steady frame costs a compare.
  if (!font_ || fontName_ != font) {
    fontName_ = font;
    // Keeps only the address, so the named font has to outlive this use of it.
    font_ = &Font::Named(font);
  }
  return *font_;
}

ENGINE_ENUM(HorizontalWrapMode, {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow});
ENGINE_ENUM(VerticalWrapMode, {"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow});

ENGINE_REFLECT_AS(Graphic, Behaviour, "Graphic") {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
  t.Field("material", &Graphic::material);
}

ENGINE_REFLECT_AS(Text, Graphic, "Text") {
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("richText", &Text::richText);
  t.Field("horizontalOverflow", &Text::horizontalOverflow);
  t.Field("verticalOverflow", &Text::verticalOverflow);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("font", &Text::font);
  t.Field("outlineWidth", &Text::outlineWidth);
  t.Field("outlineColor", &Text::outlineColor);
  t.Field("shadowOffset", &Text::shadowOffset);
  t.Field("shadowColor", &Text::shadowColor);
}

}  // namespace engine::ui
