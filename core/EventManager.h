#pragma once
// The client event bus shared by the channel SDK's views, the shop's
// advertisement-funded packages, the daily bonus and the money displays:
// listeners per event kind, one bus for the whole run.
//
//   EventManager::Instance()->RegisterClientEventListener(ClientEventType::RefeshCoin, this);
//   EventManager::Instance()->DispatchClientEvent(ClientEventType::RefeshCoin, {});
#include <any>
#include <deque>
#include <map>
#include <vector>

#include "core/ClientEventType.h"
#include "core/GlobalObject.h"
#include "core/IClientEventListener.h"

class EventManager : public GlobalObject<EventManager> {
 public:
  ~EventManager() override;

  // Appends the listener to the kind's list; a listener already there is logged, not added twice.
  void RegisterClientEventListener(ClientEventType type, IClientEventListener* listener);
  // Removes the listener's entry; nothing when the kind or the listener is absent.
  void UnRegisterClientEventListener(ClientEventType type, IClientEventListener* listener);
  // Calls every listener of the kind, the last registered first. Listeners may
  // register or unregister others during the call: those taken off before their
  // turn are skipped, those added wait for the next dispatch, none is called twice.
  void DispatchClientEvent(ClientEventType type, const std::vector<std::any>& param = {});

  // The bus, when it has been made; listeners going away use it without making one.
  static EventManager* Existing() { return _instance; }
  // Takes a listener off every kind.
  void Forget(IClientEventListener* listener);
  size_t ListenerCount(ClientEventType type) const;

 private:
  std::map<ClientEventType, std::vector<IClientEventListener*>> _clientEventListener;
  // One snapshot buffer per nesting level of dispatch, kept between dispatches
  // so a steady frame's dispatches allocate nothing (a deque keeps the outer
  // levels' buffers in place while a nested dispatch adds one).
  std::deque<std::vector<IClientEventListener*>> snapshots_;
  size_t dispatchDepth_ = 0;
};
