#pragma once
// The immediate-mode GUI for the loading screen and developer tools, over Dear
// ImGui. Call these from a behaviour's OnGUI hook (run once a frame, after the
// UI canvases) or from a GUI callback. Rectangles are pixels from the screen's
// top-left corner, as GUI layouts are written top-down. Headless the GUI runs
// the same (widgets answer to injected mouse input) without drawing.
#include "engine/math/Color.h"
#include "engine/math/Types.h"
#include "engine/render/Texture.h"

#include <functional>
#include <string>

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

// Windows: widgets between Begin and End flow top to bottom inside it. Begin
// returns false when the window is collapsed (End must still be called).
// With `open`, the window has a close button that clears it.
bool BeginWindow(const std::string& title, const GuiRect& initial, bool* open = nullptr);
void EndWindow();
// Widgets inside a window; each returns true when the user changed the value.
void Text(const std::string& text);
bool WindowButton(const std::string& text);
bool Slider(const std::string& label, float& value, float min, float max);
bool SliderInt(const std::string& label, int& value, int min, int max);
bool Toggle(const std::string& label, bool& value);
bool TextField(const std::string& label, std::string& text, size_t maxLength = 256);

// The GUI wants the mouse or keyboard this frame (the game should not react).
bool WantsMouse();
bool WantsKeyboard();

// Callbacks run every frame with the GUI hooks (tools without a behaviour).
int AddCallback(std::function<void()> callback);
void RemoveCallback(int id);
// The frame-time overlay in the top-right corner.
void ShowFrameTime(bool on);
bool frameTimeShown();

}  // namespace engine::gui
