#pragma once
// Stopping and resuming the game for panels that must hold it still (the
// yes/no dialog, quest completion, tutorial steps, race ends), and the HUD's
// developer screenshot. The pause is the engine's time scale itself.
#include <cstdint>
#include <string>

class GameplayUtils {
 public:
  // The time scale in force before the last pause; it survives scene loads.
  static inline float _currentTimeScale = 1;

  static bool OnPause();
  // A second pause keeps the scale remembered by the first.
  static void PauseGame();
  static void ResumeGame();

  // Writes persistent data folder + "/screen-WxH-yyMMdd-hhmmss.png" at superSize
  // times the screen resolution. The hour is on the 12-hour clock.
  static void PerformScreenshot(int superSize);
  static void PerformScreenshot() { PerformScreenshot(0); }

  // The file a screenshot taken at the local wall time `fileTime` (the
  // engine's file-time clock, engine::filetime::Now) goes to.
  static std::string ScreenshotPath(int superSize, std::int64_t fileTime);
};
