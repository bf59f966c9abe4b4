/*
 * Draws the game's and the tools' immediate-mode GUI on top of Dear ImGui. Widgets with a
 * rectangle are drawn at that place on the screen, while window widgets flow one after another and
 * take their position from Place. A shared LayoutState carries the open flows, scroll views and
 * skins from call to call, so each begin or push needs its matching end or pop in the same frame.
 * Drawing calls do nothing outside a GUI frame, and those with a result then return a neutral
 * value such as false or the old selection.
 */
#include "engine/gui/Gui.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/gui/GuiService.h"
#include "engine/render/Device.h"

namespace engine::gui {

namespace {
ImU32 ToU32(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

bool Ready() { return GuiService::Instance() && GuiService::Instance()->inFrame(); }

// Screen widgets live in one borderless, input-transparent window over the whole screen.
ImDrawList* Screen() { return ImGui::GetForegroundDrawList(); }

ImTextureID TextureId(const render::TexturePtr& t) {
  // A null texture is drawn as plain white, so only the tint shows. With no render device, the
  // texture's own address serves as its id.
  const render::Texture& tex = t ? *t : *render::Texture::White();
  if (auto* d = render::Device::Current())
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(d->Upload(tex)));
  return const_cast<render::Texture*>(&tex);
}

// The texture's rows run bottom to top; GUI rectangles run top down.
const ImVec2 UvTopLeft(0, 1), UvBottomRight(1, 0);

// Layout state of the GUI frame: kept between frames for its capacity, so a
// steady tool window allocates nothing.
struct Flow {
  bool horizontal = false;
  // True until the first widget is placed; that one must not be pulled up beside whatever came
  // before the flow.
  bool first = true;
};
struct ScrollView {
  // Points at the caller's variable, which must live until EndScrollView writes to it.
  Vector2* scroll;
  bool requested;  // set this frame: ImGui applies it at the next frame's Begin
};
struct LayoutState {
  std::vector<Flow> flows;
  std::vector<ScrollView> scrolls;
  // Pointers to the callers' skins, not copies: a skin must outlive its PopSkin.
  std::vector<const Skin*> skins;
  // RowLabel has already moved to the same line, so the next widget must not call SameLine again,
  // which would lose the label column.
  bool afterRowLabel = false;
  std::vector<char> textBuffer;
};
LayoutState& L() {
  static LayoutState s;
  return s;
}

const Skin& CurrentSkin() {
  static const Skin plain;
  return L().skins.empty() ? plain : *L().skins.back();
}

// Every widget of a window takes its place through here: beside the last one in
// a horizontal group or after a row's label, else below.
void Place() {
  LayoutState& s = L();
  if (s.afterRowLabel) {
    s.afterRowLabel = false;
  } else if (!s.flows.empty()) {
    Flow& f = s.flows.back();
    // Three widgets in a horizontal group call SameLine for the second and third only.
    if (f.horizontal && !f.first) ImGui::SameLine();
  }
  if (!s.flows.empty()) s.flows.back().first = false;
}

// The first positive size wins: the caller's, then the skin's, then ImGui's current font size.
float FontSizeOr(float size) {
  if (size > 0) return size;
  const float skin = CurrentSkin().fontSize;
  return skin > 0 ? skin : ImGui::GetFontSize();
}

// Text at a size of its own inside a window's flow.
void SizedText(const std::string& text, float size, const Color& color) {
  ImFont* font = ImGui::GetFont();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str(), text.c_str() + text.size());
  ImGui::GetWindowDrawList()->AddText(font, size, at, ToU32(color), text.c_str(), text.c_str() + text.size());
  // Text added to the draw list takes no room in the layout, so an empty item of the same extent
  // reserves it.
  ImGui::Dummy(extent);
}
}  // namespace

// A new GUI frame: whatever a tool left unbalanced last frame is forgotten.
void ResetLayout() {
  // Clearing keeps the vectors' capacity. The text buffer is left alone because TextField refills
  // it on each use.
  L().flows.clear();
  L().scrolls.clear();
  L().skins.clear();
  L().afterRowLabel = false;
}

// ---- skins ------------------------------------------------------------------

const Skin::LabelStyle* Skin::FindLabel(const std::string& name) const {
  for (const auto& l : labels)
    if (l.name == name) return &l;
  return nullptr;
}

void PushSkin(const Skin& skin) {
  L().skins.push_back(&skin);
  auto c = [](ImGuiCol col, const Color& v) { ImGui::PushStyleColor(col, ImVec4(v.r, v.g, v.b, v.a)); };
  c(ImGuiCol_Text, skin.text);
  c(ImGuiCol_WindowBg, skin.window);
  // Transparent, so a scroll view shows the window colour behind it.
  c(ImGuiCol_ChildBg, Color(0, 0, 0, 0));
  c(ImGuiCol_Button, skin.button);
  c(ImGuiCol_ButtonHovered, skin.buttonHovered);
  c(ImGuiCol_ButtonActive, skin.buttonActive);
  c(ImGuiCol_FrameBg, skin.frame);
  c(ImGuiCol_Header, skin.button);
  c(ImGuiCol_HeaderHovered, skin.buttonHovered);
}

void PopSkin() {
  if (L().skins.empty()) return;
  L().skins.pop_back();
  // Must equal the number of colours PushSkin pushes; a colour added there needs this count raised
  // too.
  ImGui::PopStyleColor(9);
}

void StyledText(const std::string& style, const std::string& text) {
  if (!Ready()) return;
  Place();
  // An unknown style name is no error: the text takes the skin's own size and colour.
  const Skin::LabelStyle* l = CurrentSkin().FindLabel(style);
  SizedText(text, FontSizeOr(l ? l->fontSize : 0), l ? l->color : CurrentSkin().text);
}

// ---- layout -----------------------------------------------------------------

void RowLabel(const std::string& label, float labelWidth) {
  if (!Ready()) return;
  Place();
  // Taken before the label is drawn, so the widget's column depends on the label width and not on
  // how long the text is. Rows with the same start and width line up.
  const float x = ImGui::GetCursorPosX();
  SizedText(label, FontSizeOr(0), CurrentSkin().text);
  ImGui::SameLine(x + (labelWidth > 0 ? labelWidth : CurrentSkin().labelWidth));
  L().afterRowLabel = true;
}

void Separator() {
  if (!Ready()) return;
  // A widget after the separator no longer belongs to the label's row.
  L().afterRowLabel = false;
  ImGui::Separator();
}

void BoxRow(const std::string& text, float height) {
  if (!Ready()) return;
  Place();
  const float h = height > 0 ? height : ImGui::GetFrameHeight();
  // Kept at one pixel or more, so the box still has a width when the window has no room left.
  const float w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 a = ImGui::GetCursorScreenPos(), b(a.x + w, a.y + h);
  ImDrawList* d = ImGui::GetWindowDrawList();
  d->AddRectFilled(a, b, ToU32(CurrentSkin().box), 4);
  if (!text.empty()) {
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    // Centred both ways: in a box 200 wide, text 50 wide starts 75 from the left.
    d->AddText(ImVec2(a.x + (w - size.x) * 0.5f, a.y + (h - size.y) * 0.5f), ToU32(CurrentSkin().text), text.c_str());
  }
  ImGui::Dummy(ImVec2(w, h));
}

void Space(float height) {
  if (!Ready()) return;
  L().afterRowLabel = false;
  ImGui::Dummy(ImVec2(0, height));
}

namespace {
void BeginFlow(bool horizontal) {
  if (!Ready()) return;
  // Placed before its own flow opens, so the whole group counts as one widget of the outer flow.
  // Two vertical groups inside a horizontal one therefore stand side by side.
  Place();
  ImGui::BeginGroup();
  L().flows.push_back({horizontal, true});
}
void EndFlow() {
  if (!Ready() || L().flows.empty()) return;
  L().flows.pop_back();
  ImGui::EndGroup();
}
}  // namespace

void BeginGroup() { BeginFlow(false); }
void EndGroup() { EndFlow(); }
void BeginHorizontal() { BeginFlow(true); }
void EndHorizontal() { EndFlow(); }

void BeginScrollView(const std::string& id, Vector2 size, Vector2& scroll) {
  if (!Ready()) return;
  Place();
  ImGui::BeginChild(id.c_str(), ImVec2(size.x, size.y), true, ImGuiWindowFlags_HorizontalScrollbar);
  // Inside the child, so this is the child's own storage. It holds the offset the caller was left
  // with last frame.
  ImGuiStorage* st = ImGui::GetStateStorage();
  const ImGuiID kx = ImGui::GetID("##scroll-x"), ky = ImGui::GetID("##scroll-y");
  // A caller that moved the offset since the last frame asks for it; otherwise
  // the view keeps what the user scrolled to.
  const bool requested = st->GetFloat(kx, 0) != scroll.x || st->GetFloat(ky, 0) != scroll.y;
  if (requested) {
    ImGui::SetScrollX(scroll.x);
    ImGui::SetScrollY(scroll.y);
  }
  L().scrolls.push_back({&scroll, requested});
  // The content starts a flow of its own, so an outer horizontal group does not line up the
  // widgets inside.
  L().flows.push_back({false, true});
}

void EndScrollView() {
  if (!Ready() || L().scrolls.empty()) return;
  const ScrollView v = L().scrolls.back();
  L().scrolls.pop_back();
  if (!L().flows.empty()) L().flows.pop_back();
  // After a request ImGui still reports the old offset in this frame, and copying it back would
  // undo what the caller asked for.
  if (!v.requested) *v.scroll = {ImGui::GetScrollX(), ImGui::GetScrollY()};
  ImGuiStorage* st = ImGui::GetStateStorage();
  // Stores what the caller now holds, for the comparison in the next frame.
  st->SetFloat(ImGui::GetID("##scroll-x"), v.scroll->x);
  st->SetFloat(ImGui::GetID("##scroll-y"), v.scroll->y);
  ImGui::EndChild();
}

int SelectionGrid(const std::string& id, int selected, const std::vector<std::string>& texts, int columns) {
  if (!Ready() || texts.empty()) return selected;
  Place();
  // At least one column, as the count is used as a divisor below.
  columns = std::max(1, columns);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // With 308 available, a spacing of 4 and 3 columns, each button is (308 - 8) / 3 = 100 wide. The
  // lower bound of 8 keeps the width positive in a narrow window.
  const float w = std::max((ImGui::GetContentRegionAvail().x - spacing * (columns - 1)) / columns, 8.0f);
  int result = selected;
  ImGui::PushID(id.c_str());
  ImGui::BeginGroup();
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    if (i % columns != 0) ImGui::SameLine();
    // A selection outside the list highlights no button and is returned as it came unless one is
    // pressed.
    const bool on = i == selected;
    if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    // The index keeps buttons with the same text apart.
    ImGui::PushID(i);
    if (ImGui::Button(texts[i].c_str(), ImVec2(w, 0))) result = i;
    ImGui::PopID();
    if (on) ImGui::PopStyleColor();
  }
  ImGui::EndGroup();
  ImGui::PopID();
  return result;
}

bool DropDown(const std::string& label, int& selected, const std::vector<std::string>& items) {
  if (!Ready()) return false;
  Place();
  // The popup has the same name in each drop-down, so the label is what tells them apart within a
  // window.
  ImGui::PushID(label.c_str());
  const bool valid = selected >= 0 && selected < static_cast<int>(items.size());
  ImGui::Button(valid ? items[selected].c_str() : "-");
  // Read before the label is drawn, since the label would then be the last item.
  const ImVec2 under(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y);
  // Opened on the press, so one press, a drag and a release can choose.
  if (ImGui::IsItemActivated()) ImGui::OpenPopup("##items");
  // True unless the label starts with "##", ImGui's mark for an id that is not shown.
  if (label.rfind("##", 0) != 0) {
    ImGui::SameLine();
    ImGui::TextUnformatted(label.c_str());
  }
  bool changed = false;
  ImGui::SetNextWindowPos(under, ImGuiCond_Appearing);
  if (ImGui::BeginPopup("##items")) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      ImGui::PushID(i);
      ImGui::Selectable(items[i].c_str(), i == selected);
      // The choice is made on the release. During a drag the button pressed first is still the
      // active item, so the hover test has to look past it.
      const bool released = ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
                            ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
      ImGui::PopID();
      if (released) {
        // Choosing the entry already selected closes the list but reports no change.
        changed = i != selected;
        selected = i;
        ImGui::CloseCurrentPopup();
      }
    }
    ImGui::EndPopup();
  }
  ImGui::PopID();
  return changed;
}

void PushId(const std::string& id) {
  if (Ready()) ImGui::PushID(id.c_str());
}

void PopId() {
  if (Ready()) ImGui::PopID();
}

void SetNextWidth(float width) {
  if (Ready()) ImGui::SetNextItemWidth(width);
}

float AvailableWidth() { return Ready() ? ImGui::GetContentRegionAvail().x : 0; }

GuiRect LastItemRect() {
  if (!Ready()) return {};
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// A size of 0 leaves the choice to FontSizeOr.
void Label(const GuiRect& r, const std::string& text, const Color& color) { Label(r, text, 0, color); }

void Label(const GuiRect& r, const std::string& text, float fontSize, const Color& color) {
  if (!Ready()) return;
  // Text that runs past the rectangle is cut off at its edge.
  Screen()->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), true);
  Screen()->AddText(ImGui::GetFont(), FontSizeOr(fontSize), ImVec2(r.x, r.y), ToU32(color), text.c_str(),
                    text.c_str() + text.size());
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
  // Named by its text and place without building a string: screen buttons are drawn every frame.
  char id[64];
  // The id depends on text and position, so a button whose text or place changes becomes a new
  // window to ImGui.
  std::snprintf(id, sizeof id, "##button%zx@%.1f,%.1f", std::hash<std::string>{}(text), r.x, r.y);
  // With no padding or border the button fills the window exactly. Both variables are popped
  // together after End.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin(id, nullptr,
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
    // The pivot is a screen position, not an offset into the rectangle. At 90 degrees a point 10
    // right of it moves to 10 below it.
    const float dx = x - pivot.x, dy = y - pivot.y;
    // y runs down on screen, so a positive angle turns clockwise as seen.
    return ImVec2(pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c);
  };
  // The corners run clockwise from the top left, and the texture coordinates follow in the same
  // order with the same vertical flip as DrawTexture.
  Screen()->AddImageQuad(TextureId(texture), turn(r.x, r.y), turn(r.x + r.width, r.y),
                         turn(r.x + r.width, r.y + r.height), turn(r.x, r.y + r.height), ImVec2(0, 1), ImVec2(1, 1),
                         ImVec2(1, 0), ImVec2(0, 0), ToU32(tint));
}

bool BeginWindow(const std::string& title, const GuiRect& rect, bool* open, Placement placement) {
  if (!Ready()) return false;
  // EveryFrame pins the window to the rectangle, so moving and resizing are turned off below.
  // Otherwise the rectangle is just the starting place and the user may change it.
  const ImGuiCond when = placement == Placement::EveryFrame ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), when);
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), when);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings;
  if (placement == Placement::EveryFrame) flags |= ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;
  // A window starts a flow of its own: rows and groups never continue across windows.
  L().flows.push_back({false, true});
  L().afterRowLabel = false;
  // False also when the window is collapsed. ImGui needs its End even then, so EndWindow must be
  // called whatever the result.
  return ImGui::Begin(title.c_str(), open, flags);
}

void EndWindow() {
  if (!Ready()) return;
  if (!L().flows.empty()) L().flows.pop_back();
  L().afterRowLabel = false;
  ImGui::End();
}

void Text(const std::string& text) {
  if (!Ready()) return;
  Place();
  SizedText(text, FontSizeOr(0), CurrentSkin().text);
}

bool WindowButton(const std::string& text) {
  if (!Ready()) return false;
  Place();
  return ImGui::Button(text.c_str());
}

bool Slider(const std::string& label, float& value, float min, float max) {
  if (!Ready()) return false;
  Place();
  return ImGui::SliderFloat(label.c_str(), &value, min, max);
}

bool SliderInt(const std::string& label, int& value, int min, int max) {
  if (!Ready()) return false;
  Place();
  return ImGui::SliderInt(label.c_str(), &value, min, max);
}

bool Toggle(const std::string& label, bool& value) {
  if (!Ready()) return false;
  Place();
  return ImGui::Checkbox(label.c_str(), &value);
}

bool TextField(const std::string& label, std::string& text, size_t maxLength) {
  if (!Ready()) return false;
  Place();
  // One buffer for every field, kept for its capacity.
  std::vector<char>& buf = L().textBuffer;
  // Room for the longer of the limit and the present text, plus the closing zero: with a limit of
  // 16 and a text of 20 the buffer has 21 bytes, so a text over the limit is not cut.
  buf.assign(std::max(maxLength, text.size()) + 1, '\0');
  std::memcpy(buf.data(), text.data(), text.size());
  // The caller's string is written only when the user edited the field.
  if (!ImGui::InputText(label.c_str(), buf.data(), buf.size())) return false;
  text = buf.data();
  return true;
}

bool WantsMouse() { return Ready() && ImGui::GetIO().WantCaptureMouse; }
bool WantsKeyboard() { return Ready() && ImGui::GetIO().WantCaptureKeyboard; }

int AddCallback(std::function<void()> callback) {
  auto* s = GuiService::Instance();
  // With no GUI service the callback is dropped and the id is 0.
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
