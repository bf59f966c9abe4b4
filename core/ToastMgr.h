#pragma once
// The short message panel ("请连接网络！"). Show goes through the main-thread
// queue, so the panel changes in a later frame.
#include "core/SceneSingleton.h"

#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

#include <functional>
#include <string>

namespace engine::ui {
class Text;
}

class ToastMgr : public SceneSingleton<ToastMgr> {
 public:
  engine::Ref<engine::ui::Text> toastText;
  engine::Ref<engine::SceneObject> panel;
  std::function<void()> callBackSponsor;  // kept for the SDK's sponsor flow, never called

  // The callback is not used.
  void Show(const std::string& mess, std::function<void()> callback = {});
};
