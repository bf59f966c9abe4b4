#pragma once
// Stopping and resuming the game for panels that must hold it still (the
// yes/no dialog, quest completion, tutorial steps, race ends), and the HUD's
// developer screenshot. The pause is the engine's time scale itself.
//
// Pauses nest: every pause is a hold, and time runs again only when the last
// hold is let go, whatever order the panels close in. A panel that pauses and
// resumes through the two plain calls (the HUD's pause and resume buttons)
// shares one counted hold with the others that do; a panel that owns its pause
// takes a hold of its own (HoldPause) and lets exactly that one go.
#include <cstdint>
#include <string>
#include <vector>

class GameplayUtils {
 public:
  // The time scale in force before the last pause; it survives scene loads.
  static inline float _currentTimeScale = 1;

  // One panel's own hold on the pause; 0 holds nothing.
  using PauseHold = std::uint32_t;

  static bool OnPause();
  // One more shared hold. The first hold of all remembers the time scale (a
  // later one keeps it), stops time and mutes the game sounds.
  static void PauseGame();
  // Lets one shared hold go; a resume without a shared hold to match is
  // ignored and logged.
  static void ResumeGame();
  // A hold of the caller's own, let go with ReleasePause; the hold is cleared.
  // An unknown or already released hold is ignored and logged.
  static PauseHold HoldPause();
  static void ReleasePause(PauseHold& hold);
  // Every hold dropped at once, the game sounds unmuted and the remembered time
  // scale back: a scene entered while paused runs. Holds taken before are void.
  static void ReleaseAllPauses();
  // The holds in force, shared and own.
  static int PauseHolds();

  // Writes persistent data folder + "/screen-WxH-yyMMdd-hhmmss.png" at superSize
  // times the screen resolution. The hour is on the 12-hour clock.
  static void PerformScreenshot(int superSize);
  static void PerformScreenshot() { PerformScreenshot(0); }

  // The file a screenshot taken at the local wall time `fileTime` (the
  // engine's file-time clock, engine::filetime::Now) goes to.
  static std::string ScreenshotPath(int superSize, std::int64_t fileTime);

 private:
  static void Hold();
  static void LetGo();

  static inline int sharedHolds_ = 0;
  static inline std::vector<PauseHold> ownHolds_;
  static inline PauseHold lastHold_ = 0;
};
