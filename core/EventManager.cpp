/*
 * Keeps a list of raw listener pointers per event kind and calls them from the newest to the
 * oldest. Registration, removal and dispatch share these lists, so removal depends on the dispatch
 * depth: outside a dispatch an entry is erased, inside one it is nulled and the lists are
 * compacted when the outermost dispatch ends. A listener's destructor takes it off every list,
 * which keeps dangling pointers out while the bus exists.
 */
#include "core/EventManager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/log/Log.h"

namespace {
// Indexed by the enum's numeric value, so the order here must match the order of the kinds.
const char* const kNames[] = {
    "HiddenIcon",       "OpenIcon",        "OpenSettingPanel",    "OpenRewardVideo",    "OpenInters",
    "OpenBigNative",    "OpenBanner",      "HiddenBanner",        "SelectNoVideo",      "SelectVideo",
    "HidenBigNative",   "ShowPagePanel",   "OpenGemsPanel",       "OpenMoneyPanel",     "OpenWeaponPanel",
    "OpenKnifePanel",   "ShowGemsPackage", "ShowMoneyPackage",    "ShowKnifePackage",   "ShowWeaponpackage",
    "ShowDaily",        "GetCurrentBonus", "ShowBonusPanel",      "RefeshCoin",         "UnEquipWeapon",
    "UnEquipWeapon2",   "OpenGemsPanelAD", "HiddenWeaponPackBtn", "HiddenKnifePackBtn", "HiddenNativeLucency",
    "ShowNativeLucency"};
}  // namespace

// A value outside the table is returned as its number, in a per-thread buffer that the next such
// call overwrites; copy the text to keep it.
const char* ClientEventTypeName(ClientEventType type) {
  const int i = static_cast<int>(type);
  if (i >= 0 && i < static_cast<int>(std::size(kNames))) return kNames[i];
  static thread_local std::string number;
  number = std::to_string(i);
  return number.c_str();
}

// Existing() is used so that a dying listener never creates a bus just to leave it.
IClientEventListener::~IClientEventListener() {
  if (EventManager* bus = EventManager::Existing()) bus->Forget(this);
}

std::string IClientEventListener::ToString() const {
  int status = 0;
  // The demangled name is allocated with malloc, hence std::free as the deleter; if demangling
  // fails, the raw type name is returned.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? name.get() : typeid(*this).name();
}

EventManager::~EventManager() {
  // The run is ending: listeners that outlive the bus must not reach back into it.
  if (_instance == this) _instance = nullptr;
}

void EventManager::RegisterClientEventListener(ClientEventType type, IClientEventListener* listener) {
  if (!listener) return;
  auto& list = _clientEventListener[type];
  if (std::find(list.begin(), list.end(), listener) != list.end()) {
    engine::log::Info("The listener({}) has been registered for Client Event({}).", listener->ToString(),
                      ClientEventTypeName(type));
    return;
  }
  list.push_back(listener);
}

void EventManager::TakeOff(std::vector<IClientEventListener*>& list,
                           std::vector<IClientEventListener*>::iterator pos) {
  // Erasing during a dispatch would shift entries under a running loop, so the slot is only nulled
  // then.
  if (dispatchDepth_ == 0) {
    list.erase(pos);
    return;
  }
  *pos = nullptr;
  holes_ = true;
}

void EventManager::CloseUp() {
  holes_ = false;
  // Every kind is swept, since a handler may have taken listeners off lists other than the one
  // being dispatched.
  for (auto& [type, list] : _clientEventListener) std::erase(list, nullptr);
}

void EventManager::UnRegisterClientEventListener(ClientEventType type, IClientEventListener* listener) {
  if (!listener) return;
  auto it = _clientEventListener.find(type);
  if (it == _clientEventListener.end()) return;
  auto& list = it->second;
  if (auto pos = std::find(list.begin(), list.end(), listener); pos != list.end()) TakeOff(list, pos);
}

void EventManager::DispatchClientEvent(ClientEventType type, const std::vector<std::any>& param) {
  auto it = _clientEventListener.find(type);
  if (it == _clientEventListener.end() || it->second.empty()) return;
  // Who was there when the dispatch began, newest first. The list is read in place:
  // those added meanwhile stand past the end the loop started from, and those taken
  // off are null until the outermost dispatch is over. The map's nodes never move.
  std::vector<IClientEventListener*>& list = it->second;
  // Counts nested dispatches; as a destructor, the decrement also runs when a handler throws, so
  // the depth cannot stay raised.
  struct Depth {
    EventManager& bus;
    explicit Depth(EventManager& b) : bus(b) { ++bus.dispatchDepth_; }
    ~Depth() {
      if (--bus.dispatchDepth_ == 0 && bus.holes_) bus.CloseUp();
    }
  } depth(*this);
  // Each slot is read again by index, because a handler's registration may reallocate the vector.
  // With A, B, C registered, if C removes A, then B is called, slot 0 is skipped as null, and the
  // list closes up to B, C.
  for (size_t i = list.size(); i-- > 0;) {
    if (IClientEventListener* l = list[i]) l->OnClientEventHandler(type, param);
  }
}

void EventManager::Forget(IClientEventListener* listener) {
  for (auto& [type, list] : _clientEventListener)
    if (auto pos = std::find(list.begin(), list.end(), listener); pos != list.end()) TakeOff(list, pos);
}

size_t EventManager::ListenerCount(ClientEventType type) const {
  auto it = _clientEventListener.find(type);
  if (it == _clientEventListener.end()) return 0;
  // Nulled slots are subtracted, so the count is right even in the middle of a dispatch.
  return it->second.size() - static_cast<size_t>(std::count(it->second.begin(), it->second.end(), nullptr));
}
