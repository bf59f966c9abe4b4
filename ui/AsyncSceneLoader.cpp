/*
 * Loads a scene in the background behind a loading screen drawn by hand. LoadScene sets the
 * loading flag, cuts the three sprites into textures of their own and starts the Loading routine,
 * which waits, begins the load and copies its progress every frame. Update turns the spinner by
 * the unscaled clock, and OnGUI draws for as long as the flag is set. A failed load ends in the
 * error field, the log and the optional text. The last part paints the placeholder sprites and
 * registers them at program start.
 */
#include "ui/AsyncSceneLoader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

ENGINE_REFLECT(AsyncSceneLoader, engine::Behaviour) {
  t.Field("Spinner", &AsyncSceneLoader::Spinner);
  t.Field("Back", &AsyncSceneLoader::Back);
  t.Field("Bar", &AsyncSceneLoader::Bar);
  t.Field("ErrorText", &AsyncSceneLoader::ErrorText);
  t.Field("progress", &AsyncSceneLoader::progress);
  t.Field("loading", &AsyncSceneLoader::loading);
  t.Field("angle", &AsyncSceneLoader::angle);
  t.Field("error", &AsyncSceneLoader::error);
  t.Method("LoadScene", &AsyncSceneLoader::LoadScene);
  t.Method("Inscreace", &AsyncSceneLoader::Inscreace);
}

namespace {

// Cuts the sprite's rectangle out of its sheet, because the GUI calls below are handed a texture
// and no source region. A missing sprite or texture gives null, and OnGUI then skips that piece.
engine::render::TexturePtr CopyOf(const engine::ui::SpritePtr& s) {
  if (!s || !s->texture) return nullptr;
  return engine::render::Texture::CopyRegion(*s->texture, static_cast<int>(s->x), static_cast<int>(s->y),
                                             static_cast<int>(s->width), static_cast<int>(s->height), s->name);
}

}  // namespace

// On a 1000 x 500 screen at progress 0.5 the background is 800 x 25 at (100, 400), the bar covers
// its left 400, and the spinner is 100 x 100 at (450, 83).
AsyncSceneLoader::Layout AsyncSceneLoader::ScreenLayout(int W, int H, float progress) {
  const float w = static_cast<float>(W), h = static_cast<float>(H);
  Layout l;
  l.back = {0.1f * w, h - 0.2f * h, 0.8f * w, 0.05f * h};
  l.bar = {l.back.x, l.back.y, progress * 0.8f * w, l.back.height};
  // Whole pixels, sized by the width alone so the spinner stays square.
  l.spinner = {static_cast<float>(W / 2 - W / 20), static_cast<float>(H / 6), static_cast<float>(W / 10),
               static_cast<float>(W / 10)};
  return l;
}

void AsyncSceneLoader::LoadScene(const std::string& scene) {
  loading = true;
  error.clear();
  spinner = CopyOf(Spinner);
  back = CopyOf(Back);
  bar = CopyOf(Bar);
  // The spinner keeps turning in real time, paused game or not.
  spinning_ = true;
  // The first turn falls due StartDelay after the call, not at once.
  nextSpinAt_ = engine::Time::unscaledTime() + StartDelay;
  engine::StartRoutine(this, Loading(scene));
}

void AsyncSceneLoader::Inscreace() { angle -= SpinStep; }

void AsyncSceneLoader::Update() {
  if (!spinning_) return;
  // A tick due within a hair of now counts: sums of frame deltas drift.
  constexpr double slack = 1e-6;
  // A loop, so that a long frame catches up: with a turn due at 1.0 and the clock at 1.25, the
  // turns for 1.0, 1.1 and 1.2 all run and the angle drops by 15.
  while (engine::Time::unscaledTime() + slack >= nextSpinAt_) {
    Inscreace();
    // Counting on from the due time instead of from now keeps a late frame from shifting the later
    // turns.
    nextSpinAt_ += SpinPeriod;
  }
}

// The name is taken by value because the routine goes on after LoadScene has returned, when a
// reference to the caller's string could dangle.
engine::Routine AsyncSceneLoader::Loading(std::string scene) {
  // The loading flag is already set, so the screen shows during this wait as well.
  co_await engine::WaitForSeconds(StartDelay);
  std::shared_ptr<engine::AsyncOperation> op = engine::SceneManager::LoadSceneAsync(scene);
  while (!op->isDone) {
    progress = op->progress;
    co_await engine::NextFrame();
  }
  // The loop ends without copying the progress of the finished operation, so it is read once more
  // here.
  progress = op->progress;
  // Cleared on success and failure alike, which stops the drawing in OnGUI.
  loading = false;
  if (op->failed) {
    // The scene being left stays; the player is told, and the reason goes to the log.
    error = op->error;
    engine::log::Error("AsyncSceneLoader: loading scene \"{}\" failed: {}", scene, op->error);
    if (engine::ui::Text* t = ErrorText.Get()) {
      t->text = FailedText;
      t->gameObject()->SetActive(true);
    }
  }
}

void AsyncSceneLoader::OnGUI() {
  if (!loading) return;
  const int W = engine::app::Application::ScreenWidth(), H = engine::app::Application::ScreenHeight();
  const Layout l = ScreenLayout(W, H, progress);
  // The background goes first because the bar is drawn over it from the same corner.
  if (back) engine::gui::DrawTexture(l.back, back);
  // At progress 0 the bar has no width and is left out.
  if (bar && l.bar.width > 0) engine::gui::DrawTexture(l.bar, bar);
  if (spinner)
    engine::gui::DrawTextureRotated(l.spinner, spinner, angle,
                                    {l.spinner.x + l.spinner.width / 2, l.spinner.y + l.spinner.height / 2});
}

namespace loading_sheet {

// One sheet, 128 x 64: the spinner on the left half (a ring of dots that fade
// round it, so a turn shows), the bar's background and fill stacked on the right.
void Register() {
  // The buffer starts as all zeros, so pixels that are never painted stay fully transparent.
  constexpr int W = 128, H = 64;
  std::vector<std::uint8_t> px(W * H * 4, 0);
  auto put = [&](int x, int y, float r, float g, float b, float a) {
    std::uint8_t* p = &px[(y * W + x) * 4];
    p[0] = static_cast<std::uint8_t>(r * 255), p[1] = static_cast<std::uint8_t>(g * 255);
    p[2] = static_cast<std::uint8_t>(b * 255), p[3] = static_cast<std::uint8_t>(std::clamp(a, 0.f, 1.f) * 255);
  };
  constexpr float pi = 3.14159265f;
  constexpr int dots = 8;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Pixel centres measured from the middle of the 64 x 64 square, so pixel 32 lies at 0.5.
      const float fx = x + 0.5f - 32, fy = y + 0.5f - 32;
      float best = 0;
      for (int i = 0; i < dots; ++i) {
        const float a = 2 * pi * i / dots;
        const float d = std::hypot(fx - 22 * std::cos(a), fy - 22 * std::sin(a));
        // A dot is solid up to 5.5 from its centre and fades out at 6.5, which softens its edge.
        // The second factor rises from 0.25 for dot 0 to 1 for dot 7.
        const float cover = std::clamp(6.5f - d, 0.f, 1.f) * (0.25f + 0.75f * i / (dots - 1));
        best = std::max(best, cover);
      }
      put(x, y, 1, 1, 1, best);
    }
  for (int y = 0; y < 16; ++y)
    for (int x = 64; x < 128; ++x) {
      put(x, y, 0.15f, 0.15f, 0.18f, 0.85f);     // background, y 0..15
      put(x, y + 16, 0.35f, 0.75f, 1.0f, 1.0f);  // fill, y 16..31
    }
  // All three sprites share this one texture and differ only in their rectangles.
  auto sheet = engine::render::Texture::Create(W, H, px.data(), engine::render::FilterMode::Bilinear, "ui:Loading");
  auto region = [&](const char* name, float x, float y, float w, float h) {
    auto s = std::make_shared<engine::ui::Sprite>();
    s->name = name;
    s->texture = sheet;
    s->x = x, s->y = y, s->width = w, s->height = h;
    engine::ui::Sprites::Register(s);
  };
  region(AsyncSceneLoader::SpinnerSprite, 0, 0, 64, 64);
  region(AsyncSceneLoader::BackSprite, 64, 0, 64, 16);
  region(AsyncSceneLoader::BarSprite, 64, 16, 64, 16);
}

// Initialising this constant is what runs Register; the comma expression merely gives it a value.
[[maybe_unused]] const bool registered = (Register(), true);

}  // namespace loading_sheet
