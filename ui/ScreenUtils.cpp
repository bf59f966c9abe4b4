/*
 * Derives two UI scale factors from the live screen: 1920 x 1080 gives 1, 320 dpi gives 2.
 */
#include "ui/ScreenUtils.h"

#include "engine/app/Application.h"

float ScreenUtils::ScaleRatio() {
  using engine::app::Application;
  return static_cast<float>(Application::ScreenWidth() + Application::ScreenHeight()) / 3000.f;
}

float ScreenUtils::DpxRatio() {
  const float dpi = engine::app::Application::Dpi();
  return dpi == 0 ? 1.f : dpi / 160.f;
}
