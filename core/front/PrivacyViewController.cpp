/*
 * Shows and hides a panel on two levels: the canvas group sets whether it is seen and answers, the
 * object's active state whether it is there at all. ShowPanel(true) sets both, while
 * ShowPanel(false) only changes the group, and the routine that Confirm starts puts the object
 * away later. The back key is a shared flag, held from ShowPanel(true) until that routine ends.
 */
#include "core/front/PrivacyViewController.h"

#include "core/BaseProfile.h"
#include "core/SoundManager.h"
#include "engine/app/Application.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/BackButton.h"
#include "ui/PerformanceDetectingManager.h"

using Game::Managers::SoundManager;

ENGINE_REFLECT(PrivacyViewController, engine::Behaviour) {
  t.Field("m_Link", &PrivacyViewController::m_Link);
  t.Field("m_CanvasGroup", &PrivacyViewController::m_CanvasGroup);
  t.Field("m_AcceptSound", &PrivacyViewController::m_AcceptSound);
  t.Method("ShowPanel", &PrivacyViewController::ShowPanel);
  t.Method("Confirm", &PrivacyViewController::Confirm);
  t.Method("OpenLink", &PrivacyViewController::OpenLink);
  t.Method("MuteMusic", &PrivacyViewController::MuteMusic);
  t.Method("UnmuteMusic", &PrivacyViewController::UnmuteMusic);
  t.Method("AcceptRoutine", &PrivacyViewController::AcceptRoutine);
}

void PrivacyViewController::Awake() {
  if (engine::ui::CanvasGroup* group = m_CanvasGroup.Get()) {
    group->alpha = 0;
    group->interactable = false;
  }
}

void PrivacyViewController::Start() {
  BaseProfile::ResolveValue<bool>(PerformanceDetectingManager::DetectedKey, false);
  BaseProfile::ResolveValue<bool>(ConfirmedKey, false);
  gameObject()->SetActive(false);
}

void PrivacyViewController::OnDestroy() {
  // The mute is kept by the sound manager, not by the panel, so a panel destroyed while the music
  // is muted would otherwise leave it silent.
  if (SoundManager::instance().MusicMuted()) SoundManager::instance().SetMusicMuted(false);
}

void PrivacyViewController::ShowPanel(bool value) {
  if (value) {
    // The panel put itself away before the first frame: showing it brings it
    // back, and the back key waits for the player's answer.
    gameObject()->SetActive(true);
    BackButton::BackButtonsActive = false;
  }
  if (engine::ui::CanvasGroup* group = m_CanvasGroup.Get()) {
    group->alpha = value ? 1.0f : 0.0f;
    group->interactable = value;
  }
}

void PrivacyViewController::Confirm() {
  // Stored before the wait, so the consent does not depend on the sound playing out.
  BaseProfile::StoreValue(true, ConfirmedKey);
  ShowPanel(false);
  engine::StartRoutine(this, AcceptRoutine());
}

engine::Routine PrivacyViewController::AcceptRoutine() {
  float wait = 0;
  if (m_AcceptSound) {
    SoundManager::instance().PlaySoundAtPosition(m_AcceptSound, transform()->position(),
                                                 SoundManager::SoundType::Sound);
    wait = m_AcceptSound->length();
  }
  // Without a sound the wait stays 0; with a clip of 0.8 seconds the panel, already unseen, stays
  // active for 0.8 seconds more.
  co_await engine::WaitForSecondsRealtime(wait);
  BackButton::BackButtonsActive = true;
  SoundManager::instance().SetMusicMuted(false);
  gameObject()->SetActive(false);
}

void PrivacyViewController::OpenLink() {
  if (OpenAddress)
    OpenAddress(m_Link);
  else
    engine::app::Application::OpenURL(m_Link);
}

void PrivacyViewController::MuteMusic() { SoundManager::instance().SetMusicMuted(true); }

void PrivacyViewController::UnmuteMusic() { SoundManager::instance().SetMusicMuted(false); }
