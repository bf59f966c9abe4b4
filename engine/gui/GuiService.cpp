/*
 * Owns the Dear ImGui context and runs one GUI frame per call to Frame. The constructor creates
 * the context and, with a window, loads the font and starts the SDL and OpenGL backends, then
 * hooks Frame into the renderer as an overlay. Frame takes its input from those backends or,
 * headless, from the engine's own input, runs the world's GUI hooks and then the callbacks, and
 * ends by rendering. The destructor takes these down in reverse order.
 */
#include "engine/gui/GuiService.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <filesystem>

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/input/InputService.h"
#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/render/RenderService.h"
#include "engine/time/Time.h"
#include "engine/ui/Font.h"

namespace engine::gui {

namespace {
GuiService* instance = nullptr;
}  // namespace

void ResetLayout();

GuiService::GuiService() {
  instance = this;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is written beside the game
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  auto* render = render::RenderService::Instance();
  windowed_ = render && render->hasWindow();
  if (windowed_) {
    auto* device = render->device();
    // The font named for the GUI in fonts.json (the CJK one: the loading screen
    // and tools show Chinese and Latin), with the common simplified Chinese
    // characters, Cyrillic and the Latin ones.
    const ui::Font::GuiSetting setting = ui::Font::Gui();
    int face = 0;
    const std::string file = ui::Font::ResolvePath(setting.font, face);
    // A damaged font file would crash the GUI's own font reader: it is checked first.
    const std::string fault = file.empty() ? std::string() : ui::Font::Check(file, face);
    // Whether the file is unresolved or damaged, no font is added and ImGui falls back to its
    // built-in one.
    if (!file.empty() && !fault.empty()) {
      log::Warning("The GUI font \"{}\" of fonts/fonts.json: {}; the GUI shows Latin text only", setting.font, fault);
    } else if (!file.empty()) {
      // The font atlas keeps only a pointer to the ranges and reads them when it is built, after
      // this block has ended, so they must be static. They are built once and reused by a later
      // service.
      static ImVector<ImWchar> ranges;
      if (ranges.empty()) {
        ImFontGlyphRangesBuilder b;
        b.AddRanges(io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
        b.AddRanges(io.Fonts->GetGlyphRangesCyrillic());
        b.BuildRanges(&ranges);
      }
      ImFontConfig config;
      // A font collection holds several faces in one file; this picks the one ResolvePath found.
      config.FontNo = face;
      io.Fonts->AddFontFromFileTTF(file.c_str(), setting.size, &config, ranges.Data);
    } else {
      log::Warning("The GUI font \"{}\" of fonts/fonts.json was not found; the GUI shows Latin text only",
                   setting.font);
    }
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(device->window()), device->glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    eventListener_ = InputService::AddEventListener([](const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); });
  } else {
    // Headless frames still need a built font atlas.
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the atlas as a side effect; the pixels themselves go unused.
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  }
  if (render) overlayId_ = render->AddOverlay([this] { Frame(); });
}

// The overlay and the event listener go first because both call into ImGui. The backends must shut
// down while the context still exists. An id of 0 means nothing was registered.
GuiService::~GuiService() {
  if (auto* render = render::RenderService::Instance(); render && overlayId_) render->RemoveOverlay(overlayId_);
  if (eventListener_) InputService::RemoveEventListener(eventListener_);
  if (windowed_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext();
  if (instance == this) instance = nullptr;
}

GuiService* GuiService::Instance() { return instance; }

int GuiService::AddCallback(std::function<void()> callback) {
  // Ids count up from 1 and are not reused after a removal, so an old id can't remove a newer
  // callback.
  callbacks_.emplace_back(nextCallback_, std::move(callback));
  return nextCallback_++;
}

void GuiService::RemoveCallback(int id) {
  std::erase_if(callbacks_, [id](auto& p) { return p.first == id; });
}

void GuiService::FeedHeadlessInput() {
  ImGuiIO& io = ImGui::GetIO();
  const float w = static_cast<float>(app::Application::ScreenWidth());
  const float h = static_cast<float>(app::Application::ScreenHeight());
  io.DisplaySize = ImVec2(w, h);
  // ImGui requires a time step above zero, so a paused or first frame still gets 0.0001 s.
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-4f);
  // The engine's mouse has its origin at the bottom-left; the GUI's at the top-left.
  const Vector2 m = Input::mousePosition();
  // On a screen 1080 high, an engine mouse y of 1000 becomes 80 here.
  io.MousePos = ImVec2(m.x, h - m.y);
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = Input::GetMouseButton(b);
}

void GuiService::Frame() {
  if (windowed_) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
  } else {
    FeedHeadlessInput();
  }
  ImGui::NewFrame();
  ResetLayout();
  inFrame_ = true;
  if (World::Exists()) World::Get().RunGUI();
  // Runs over a copy, so a callback may add or remove callbacks without breaking the loop. Such
  // changes show from the next frame: one removed here by an earlier callback still runs this
  // time.
  auto callbacks = callbacks_;
  for (auto& [id, c] : callbacks) c();
  if (showFrameTime) {
    // Top-right, clear of the game's own panels.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - 8, 8), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowBgAlpha(0.55f);
    ImGui::Begin("##frametime", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs);
    const float fps = ImGui::GetIO().Framerate;
    // At 60 fps this shows 16.67 ms; a rate of 0 shows 0 instead of dividing by it.
    ImGui::Text("%.2f ms (%.0f fps)", fps > 0 ? 1000.0f / fps : 0.0f, fps);
    if (auto* r = render::RenderService::Instance())
      ImGui::Text("render %.2f ms, %d draw calls", r->lastFrame().frameMilliseconds, r->lastFrame().drawCalls);
    ImGui::End();
  }
  inFrame_ = false;
  // Needed headless too: it closes the frame that NewFrame opened, and only the drawing after it
  // depends on a window.
  ImGui::Render();
  if (windowed_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine::gui

ENGINE_SERVICE("gui", 950, [](engine::Runtime&) { return std::make_unique<engine::gui::GuiService>(); });
