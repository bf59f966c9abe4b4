#pragma once
// The privacy-policy panel. It hides itself before the first frame; the
// settings screen's button shows it, which holds the back key until the player
// accepts. Accepting stores "PPConfirmed", plays the accept sound and, once it
// has played out on real time (a paused game waits the same), gives the back
// key back, unmutes the music and puts the panel away.
#include <functional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"

namespace engine::ui {
class CanvasGroup;
}

class PrivacyViewController : public engine::Behaviour {
 public:
  static constexpr const char* ConfirmedKey = "PPConfirmed";

  std::string m_Link;
  engine::Ref<engine::ui::CanvasGroup> m_CanvasGroup;
  engine::AudioClipRef m_AcceptSound;

  // How addresses are opened (the system's opener; tests watch it instead).
  static inline std::function<bool(const std::string&)> OpenAddress;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ShowPanel(bool value);
  void Confirm();
  void OpenLink();
  void MuteMusic();
  void UnmuteMusic();

  engine::Routine AcceptRoutine();
};
