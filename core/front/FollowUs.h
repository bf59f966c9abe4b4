#pragma once
// The social-page panel: each button opens one of our pages and, the first
// time on this installation, pays the bonus ("SocialBonus" survives a new game).
#include <functional>
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine::ui {
class Text;
}

namespace Game::FollowUs {

class FollowUs : public engine::Behaviour {
 public:
  static constexpr const char* BonusKey = "SocialBonus";
  static constexpr const char* CommunityAddress = "https://bayside-game.example/community";
  static constexpr const char* VideosAddress = "https://bayside-game.example/videos";

  int bonus = 2000;
  engine::Ref<engine::ui::Text> bonusText;

  // How addresses are opened (the system's opener; tests watch it instead).
  static inline std::function<bool(const std::string&)> OpenAddress;

  static bool BonusUsed();
  static void SetBonusUsed(bool used);

  void Start() override;
  void OpenCommunity();
  void OpenVideos();
  void ChangeText();

 private:
  void Follow(const char* address);
};

}  // namespace Game::FollowUs
