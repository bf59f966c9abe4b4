/*
 * Opens one of two pages and pays a single money bonus for the first visit to either. Both buttons
 * go through Follow, which opens the address, pays if the stored flag is unset, and refreshes the
 * label. The flag lives in the profile store, so the label and the payment agree after a restart.
 */
#include "core/front/FollowUs.h"

#include "core/BaseProfile.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Text.h"
#include "player/PlayerInfoManager.h"

namespace Game::FollowUs {

ENGINE_REFLECT(FollowUs, engine::Behaviour) {
  t.Field("bonus", &FollowUs::bonus);
  t.Field("bonusText", &FollowUs::bonusText);
  t.Method("OpenCommunity", &FollowUs::OpenCommunity);
  t.Method("OpenVideos", &FollowUs::OpenVideos);
  t.Method("ChangeText", &FollowUs::ChangeText);
}

bool FollowUs::BonusUsed() { return BaseProfile::ResolveValue<bool>(BonusKey, false); }

void FollowUs::SetBonusUsed(bool used) { BaseProfile::StoreValue(used, BonusKey); }

void FollowUs::Start() { ChangeText(); }

void FollowUs::ChangeText() {
  if (engine::ui::Text* text = bonusText.Get())
    text->text = BonusUsed() ? "follow us" : "follow us to get bonuses " + std::to_string(bonus);
}

void FollowUs::OpenCommunity() { Follow(CommunityAddress); }

void FollowUs::OpenVideos() { Follow(VideosAddress); }

void FollowUs::Follow(const char* address) {
  // Paid whether or not the system could open the page.
  if (OpenAddress)
    OpenAddress(address);
  else
    engine::app::Application::OpenURL(address);
  // One flag covers both buttons: once the community page has paid 2000, the videos page pays
  // nothing.
  if (!BonusUsed()) {
    if (PlayerInfoManager* values = PlayerInfoManager::Instance()) {
      // Set before the money changes, so code reacting to the payment already finds the bonus
      // used.
      SetBonusUsed(true);
      values->ChangeInfoValue(PlayerInfoType::Money, bonus, false);
    } else {
      // Kept for a later press: a bonus marked paid but never paid would be lost for good.
      engine::log::Warning("FollowUs on \"{}\": no player values store to pay the bonus into", gameObject()->name);
    }
  }
  ChangeText();
}

}  // namespace Game::FollowUs
