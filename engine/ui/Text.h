#pragma once
// A text: a string in the UI font at a size, aligned in its rect, wrapped at
// spaces (and between CJK characters), with <color=#RRGGBB> / <color=#RRGGBBAA>
// spans when rich text is on. A tag that does not parse is shown as written.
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

 private:
  // The last layout drawn, reused while nothing it depends on changes.
  struct LayoutKey {
    std::string text;
    int fontSize = 0, raster = 0, alignment = 0, hwrap = 0, vwrap = 0;
    bool rich = false;
    float lineSpacing = 0;
    Rect rect;
    Color color;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey drawnKey_;
  std::vector<Placed> drawn_;
  bool haveDrawn_ = false;
};

std::u32string DecodeUtf8(const std::string& s);
std::string EncodeUtf8(const std::u32string& s);

}  // namespace engine::ui
