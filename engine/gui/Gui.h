#pragma once
// The immediate-mode GUI for the loading screen and developer tools, over Dear
// ImGui. Call these from a behaviour's OnGUI hook (run once a frame, after the
// UI canvases) or from a GUI callback. Rectangles are pixels from the screen's
// top-left corner, as GUI layouts are written top-down. Headless the GUI runs
// the same (widgets answer to injected mouse input) without drawing.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/render/Texture.h"

namespace engine::gui {

// x, y of the top-left corner, width, height, in pixels.
struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// Whole-screen widgets at fixed places.
void Label(const GuiRect& r, const std::string& text, const Color& color = Color::White());
void Box(const GuiRect& r, const std::string& text = {}, const Color& fill = Color(0.1f, 0.1f, 0.1f, 0.75f));
// True in the frame the button is released over after being pressed.
bool Button(const GuiRect& r, const std::string& text);
// Texture drawn to fill the rectangle, tinted; rotated by degrees (clockwise
// on screen) about a pivot given in pixels.
void DrawTexture(const GuiRect& r, const render::TexturePtr& texture, const Color& tint = Color::White());
void DrawTextureRotated(const GuiRect& r, const render::TexturePtr& texture, float degrees, Vector2 pivot,
                        const Color& tint = Color::White());

// A label at a font size of its own (pixels; 0 for the skin's).
void Label(const GuiRect& r, const std::string& text, float fontSize, const Color& color);

// Windows: widgets between Begin and End flow top to bottom inside it. Begin
// returns false when the window is collapsed (End must still be called).
// With `open`, the window has a close button that clears it. A window placed
// every frame stays at `rect` (tools that follow the screen size); otherwise
// the rect is only where it first appears and the user may move it.
enum class Placement { FirstUse, EveryFrame };
bool BeginWindow(const std::string& title, const GuiRect& rect, bool* open = nullptr,
                 Placement placement = Placement::FirstUse);
void EndWindow();

// Layout inside a window. A row shows its label in a fixed column (labelWidth
// pixels; 0 for the skin's) and the widget that follows right of it; such
// widgets take labels starting "##" so they show none of their own.
void RowLabel(const std::string& label, float labelWidth = 0);
void Separator();
// A framed box of a height with its text in the middle (0: one line high).
void BoxRow(const std::string& text, float height = 0);
void Space(float height);
// Groups: widgets between Begin and End stack top to bottom (BeginGroup) or
// left to right (BeginHorizontal), and the group then takes one place in
// its parent's flow. They nest.
void BeginGroup();
void EndGroup();
void BeginHorizontal();
void EndHorizontal();
// A scroll view of a size (0 for the rest of the window along that axis); its
// scroll offset is read from and written back to `scroll` (pixels from the top-left).
void BeginScrollView(const std::string& id, Vector2 size, Vector2& scroll);
void EndScrollView();
// Buttons in a grid of `columns`; returns the selected index (the pressed one,
// or `selected` when none was).
int SelectionGrid(const std::string& id, int selected, const std::vector<std::string>& texts, int columns);
// A drop-down that opens when pressed; releasing over an item (in the same
// press, or a later click) picks it. True when `selected` changed.
bool DropDown(const std::string& label, int& selected, const std::vector<std::string>& items);

// Skins: colours and sizes for the widgets between PushSkin and PopSkin; a
// label style's font size overrides the skin's for the labels drawn with it.
struct Skin {
  Color text = Color::White();
  Color window{0.06f, 0.06f, 0.08f, 0.94f};
  Color box{0.1f, 0.1f, 0.1f, 0.75f};
  Color button{0.26f, 0.59f, 0.98f, 0.4f};
  Color buttonHovered{0.26f, 0.59f, 0.98f, 1};
  Color buttonActive{0.06f, 0.53f, 0.98f, 1};
  Color frame{0.16f, 0.29f, 0.48f, 0.54f};
  float fontSize = 0;      // 0: the GUI font's size
  float labelWidth = 140;  // the row label column
  struct LabelStyle {
    std::string name;
    float fontSize = 0;
    Color color = Color::White();
  };
  std::vector<LabelStyle> labels;
  const LabelStyle* FindLabel(const std::string& name) const;

  // data/ui/skins/NAME.json: every key above ("labels": [{"name", "fontSize",
  // "color"}]); an unknown key or a wrong type is a DataError naming the file.
  static Skin Load(const std::string& name);
};
// The skin must outlive its PopSkin (keep it in the tool, not a temporary).
void PushSkin(const Skin& skin);
void PopSkin();
// A row label or window text in a named label style of the current skin.
void StyledText(const std::string& style, const std::string& text);
// Widgets inside a window; each returns true when the user changed the value.
void Text(const std::string& text);
bool WindowButton(const std::string& text);
bool Slider(const std::string& label, float& value, float min, float max);
bool SliderInt(const std::string& label, int& value, int min, int max);
bool Toggle(const std::string& label, bool& value);
bool TextField(const std::string& label, std::string& text, size_t maxLength = 256);

// An id scope: widgets of the same label inside different scopes are
// different widgets (one table's rows repeated per mode).
void PushId(const std::string& id);
void PopId();

// The width of the next widget in pixels, and what is left of the current row
// (several fields side by side share a row this way).
void SetNextWidth(float width);
float AvailableWidth();

// Where the last widget went (screen pixels from the top-left), for tools that
// place things beside it.
GuiRect LastItemRect();

// The GUI wants the mouse or keyboard this frame (the game should not react).
bool WantsMouse();
bool WantsKeyboard();

// Callbacks run every frame with the GUI hooks (tools without a behaviour).
int AddCallback(std::function<void()> callback);
void RemoveCallback(int id);
// The frame-time overlay in the top-right corner; off unless turned on.
void ShowFrameTime(bool on);
bool frameTimeShown();

}  // namespace engine::gui
