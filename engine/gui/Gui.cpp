#include "engine/gui/Gui.h"

#include "engine/gui/GuiService.h"
#include "engine/render/Device.h"

#include <imgui.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace engine::gui {

namespace {
ImU32 ToU32(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

bool Ready() { return GuiService::Instance() && GuiService::Instance()->inFrame(); }

// Screen widgets live in one borderless, input-transparent window over the whole screen.
ImDrawList* Screen() { return ImGui::GetForegroundDrawList(); }

ImTextureID TextureId(const render::TexturePtr& t) {
  const render::Texture& tex = t ? *t : *render::Texture::White();
  if (auto* d = render::Device::Current()) return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(d->Upload(tex)));
  return const_cast<render::Texture*>(&tex);
}

// The texture's rows run bottom to top; GUI rectangles run top down.
const ImVec2 UvTopLeft(0, 1), UvBottomRight(1, 0);
}  // namespace

void Label(const GuiRect& r, const std::string& text, const Color& color) {
  if (!Ready()) return;
  Screen()->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), true);
  Screen()->AddText(ImVec2(r.x, r.y), ToU32(color), text.c_str());
  Screen()->PopClipRect();
}

void Box(const GuiRect& r, const std::string& text, const Color& fill) {
  if (!Ready()) return;
  const ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
  Screen()->AddRectFilled(a, b, ToU32(fill), 4);
  if (!text.empty()) {
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    Screen()->AddText(ImVec2(r.x + (r.width - size.x) * 0.5f, r.y + 4), IM_COL32_WHITE, text.c_str());
  }
}

bool Button(const GuiRect& r, const std::string& text) {
  if (!Ready()) return false;
  // A window of its own at the rectangle, so the button takes input in place.
  ImGui::SetNextWindowPos(ImVec2(r.x, r.y));
  ImGui::SetNextWindowSize(ImVec2(r.width, r.height));
  const std::string id = "##button" + text + std::to_string(r.x) + "," + std::to_string(r.y);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin(id.c_str(), nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing);
  const bool pressed = ImGui::Button(text.c_str(), ImVec2(r.width, r.height));
  ImGui::End();
  ImGui::PopStyleVar(2);
  return pressed;
}

void DrawTexture(const GuiRect& r, const render::TexturePtr& texture, const Color& tint) {
  if (!Ready()) return;
  Screen()->AddImage(TextureId(texture), ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), UvTopLeft,
                     UvBottomRight, ToU32(tint));
}

void DrawTextureRotated(const GuiRect& r, const render::TexturePtr& texture, float degrees, Vector2 pivot,
                        const Color& tint) {
  if (!Ready()) return;
  const float a = degrees * math::Deg2Rad, c = std::cos(a), s = std::sin(a);
  auto turn = [&](float x, float y) {
    const float dx = x - pivot.x, dy = y - pivot.y;
    // y runs down on screen, so a positive angle turns clockwise as seen.
    return ImVec2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
  };
  Screen()->AddImageQuad(TextureId(texture), turn(r.x, r.y), turn(r.x + r.width, r.y),
                         turn(r.x + r.width, r.y + r.height), turn(r.x, r.y + r.height), ImVec2(0, 1), ImVec2(1, 1),
                         ImVec2(1, 0), ImVec2(0, 0), ToU32(tint));
}

bool BeginWindow(const std::string& title, const GuiRect& initial, bool* open) {
  if (!Ready()) return false;
  ImGui::SetNextWindowPos(ImVec2(initial.x, initial.y), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(initial.width, initial.height), ImGuiCond_FirstUseEver);
  return ImGui::Begin(title.c_str(), open, ImGuiWindowFlags_NoSavedSettings);
}

void EndWindow() {
  if (Ready()) ImGui::End();
}

void Text(const std::string& text) {
  if (Ready()) ImGui::TextUnformatted(text.c_str());
}

bool WindowButton(const std::string& text) { return Ready() && ImGui::Button(text.c_str()); }

bool Slider(const std::string& label, float& value, float min, float max) {
  return Ready() && ImGui::SliderFloat(label.c_str(), &value, min, max);
}

bool SliderInt(const std::string& label, int& value, int min, int max) {
  return Ready() && ImGui::SliderInt(label.c_str(), &value, min, max);
}

bool Toggle(const std::string& label, bool& value) { return Ready() && ImGui::Checkbox(label.c_str(), &value); }

bool TextField(const std::string& label, std::string& text, size_t maxLength) {
  if (!Ready()) return false;
  std::vector<char> buf(std::max(maxLength, text.size()) + 1, '\0');
  std::memcpy(buf.data(), text.data(), text.size());
  if (!ImGui::InputText(label.c_str(), buf.data(), buf.size())) return false;
  text = buf.data();
  return true;
}

bool WantsMouse() { return Ready() && ImGui::GetIO().WantCaptureMouse; }
bool WantsKeyboard() { return Ready() && ImGui::GetIO().WantCaptureKeyboard; }

int AddCallback(std::function<void()> callback) {
  auto* s = GuiService::Instance();
  return s ? s->AddCallback(std::move(callback)) : 0;
}

void RemoveCallback(int id) {
  if (auto* s = GuiService::Instance()) s->RemoveCallback(id);
}

void ShowFrameTime(bool on) {
  if (auto* s = GuiService::Instance()) s->showFrameTime = on;
}

bool frameTimeShown() {
  auto* s = GuiService::Instance();
  return s && s->showFrameTime;
}

}  // namespace engine::gui
