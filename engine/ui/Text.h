#pragma once
// A text: a string in a font (named in fonts.json; the CJK default when none)
// at a size, aligned in its rect, wrapped at spaces (and between CJK
// characters), with <color=#RRGGBB> / <color=#RRGGBBAA> spans when rich text
// is on. A tag that does not parse is shown as written. An outline (the glyphs
// drawn offset to the four diagonals under the text) and a drop shadow (offset
// in pixels, x right, y up) are drawn when their widths or offsets are not zero.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine::ui {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;
  std::string font;  // a name in fonts.json; empty for the default font
  float outlineWidth = 0;
  Color outlineColor = Color::Black();
  Vector2 shadowOffset{0, 0};
  Color shadowColor{0, 0, 0, 0.5f};

  // The font the text is drawn in (the default when its name is unknown).
  class Font& GetFont();

  // A character with its colour from the spans (or none: the text's colour).
  struct StyledChar {
    char32_t c;
    bool hasColor = false;
    Color color;
  };
  static std::vector<StyledChar> Parse(const std::string& utf8, bool richText);

  // One laid-out character, in the rect's local space.
  struct Placed {
    char32_t c;
    Vector2 pen;  // on the baseline
    Color color;
    int line;
  };
  // Lays out for a width (<= 0: no wrapping); the lines' text without tags.
  std::vector<Placed> LayoutGlyphs(float width, std::vector<std::u32string>* lines = nullptr,
                                   float* heightOut = nullptr);
  std::vector<std::u32string> Lines();

  float preferredWidth();
  float preferredHeight();
  Vector2 preferredSize() const override;
  void Populate(GraphicMesh& mesh) override;

 protected:
  bool ContentChanged() override;

 private:
  struct LineSpan {
    size_t begin, end;  // in Scratch::chars
    float width;
  };
  // Working buffers of parsing and layout, kept so a steady text allocates nothing.
  struct Scratch {
    std::u32string decoded;
    std::vector<Color> colors;
    std::vector<StyledChar> parsed, chars;
    std::vector<float> advances;
    std::vector<LineSpan> lines;
  };
  static void ParseInto(const std::string& utf8, bool richText, std::vector<StyledChar>& out, Scratch& scratch);
  // Height only when `placed` and `lines` are both null.
  void LayoutInto(float width, std::vector<Placed>* placed, std::vector<std::u32string>* lines, float* heightOut);
  Scratch scratch_;
  // The last layout drawn, reused while nothing it depends on changes.
  struct LayoutKey {
    int fontSize = 0, raster = 0, alignment = 0, hwrap = 0, vwrap = 0;
    bool rich = false;
    float lineSpacing = 0;
    Rect rect;
    Color color;
    bool operator==(const LayoutKey&) const = default;
  };
  // The last measure, kept while nothing it depends on changes.
  struct MeasureKey {
    int fontSize = 0, raster = 0, hwrap = 0;
    bool rich = false;
    float lineSpacing = 0;
    bool operator==(const MeasureKey&) const = default;
  };
  bool MeasuredStill();
  float MeasureWidth();
  MeasureKey measureKey_;
  std::string measuredText_, measuredFont_;
  bool haveWidth_ = false, haveHeight_ = false;
  float preferredWidth_ = 0, preferredHeight_ = 0, heightForWidth_ = -1;
  LayoutKey drawnKey_;
  std::string drawnText_, drawnFont_;
  class Font* font_ = nullptr;
  std::string fontName_;
  std::vector<Placed> drawn_;
  bool haveDrawn_ = false;
  // What the canvas's last fill drew from (compared in place, copied only on a change).
  struct Style {
    int fontSize = 0, alignment = 0, hwrap = 0, vwrap = 0;
    bool rich = false;
    float lineSpacing = 0, outlineWidth = 0;
    Color outlineColor, shadowColor;
    Vector2 shadowOffset{0, 0};
    bool operator==(const Style&) const = default;
  };
  Style filledStyle_;
  std::string filledText_, filledFont_;
};

std::u32string DecodeUtf8(const std::string& s);
// Into a kept buffer (cleared first), for callers that decode every frame.
void DecodeUtf8Into(const std::string& s, std::u32string& out);
std::string EncodeUtf8(const std::u32string& s);

}  // namespace engine::ui
