/*
 * Packs the panel and text change into one step and hands it to MainThreadExecuter, or runs it in
 * place when there is none.
 */
#include "core/ToastMgr.h"

#include "core/MainThreadExecuter.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Text.h"

ENGINE_REFLECT(ToastMgr, engine::Behaviour) {
  t.Field("toastText", &ToastMgr::toastText);
  t.Field("panel", &ToastMgr::panel);
}

void ToastMgr::Show(const std::string& mess, std::function<void()>) {
  // The step may run after this object is gone, so it holds a Ref to check and its own copy of the
  // text.
  engine::Ref<ToastMgr> self(this);
  auto step = [self, mess] {
    ToastMgr* t = self.Get();
    if (!t) return;
    if (engine::SceneObject* p = t->panel.Get()) p->SetActive(true);
    if (engine::ui::Text* text = t->toastText.Get()) text->text = mess;
  };
  if (MainThreadExecuter* executer = MainThreadExecuter::Instance()) {
    executer->Run(std::move(step));
  } else {
    // Without an executer nothing would ever show the message; we are on the main thread.
    engine::log::Warning("ToastMgr: no MainThreadExecuter; \"{}\" is shown at once", mess);
    step();
  }
}
