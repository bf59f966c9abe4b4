#pragma once
// The client event bus shared by the channel SDK's views, the shop's
// advertisement-funded packages, the daily bonus and the money displays:
// listeners per event kind, one bus for the whole run.
//
//   EventManager::Instance()->RegisterClientEventListener(ClientEventType::RefeshCoin, this);
//   EventManager::Instance()->DispatchClientEvent(ClientEventType::RefeshCoin, {});
#include <any>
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
  // Entries taken off during a dispatch are left as null until the outermost
  // dispatch ends, so the running loops keep their places; then the lists close up.
  void TakeOff(std::vector<IClientEventListener*>& list, std::vector<IClientEventListener*>::iterator pos);
  void CloseUp();

  std::map<ClientEventType, std::vector<IClientEventListener*>> _clientEventListener;
  size_t dispatchDepth_ = 0;
  bool holes_ = false;
};
