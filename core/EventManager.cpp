#include "core/EventManager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/log/Log.h"

namespace {
const char* const kNames[] = {
    "HiddenIcon",       "OpenIcon",        "OpenSettingPanel",    "OpenRewardVideo",    "OpenInters",
    "OpenBigNative",    "OpenBanner",      "HiddenBanner",        "SelectNoVideo",      "SelectVideo",
    "HidenBigNative",   "ShowPagePanel",   "OpenGemsPanel",       "OpenMoneyPanel",     "OpenWeaponPanel",
    "OpenKnifePanel",   "ShowGemsPackage", "ShowMoneyPackage",    "ShowKnifePackage",   "ShowWeaponpackage",
    "ShowDaily",        "GetCurrentBonus", "ShowBonusPanel",      "RefeshCoin",         "UnEquipWeapon",
    "UnEquipWeapon2",   "OpenGemsPanelAD", "HiddenWeaponPackBtn", "HiddenKnifePackBtn", "HiddenNativeLucency",
    "ShowNativeLucency"};
}  // namespace

const char* ClientEventTypeName(ClientEventType type) {
  const int i = static_cast<int>(type);
  if (i >= 0 && i < static_cast<int>(std::size(kNames))) return kNames[i];
  static thread_local std::string number;
  number = std::to_string(i);
  return number.c_str();
}

IClientEventListener::~IClientEventListener() {
  if (EventManager* bus = EventManager::Existing()) bus->Forget(this);
}

std::string IClientEventListener::ToString() const {
  int status = 0;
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

void EventManager::UnRegisterClientEventListener(ClientEventType type, IClientEventListener* listener) {
  auto it = _clientEventListener.find(type);
  if (it == _clientEventListener.end()) return;
  auto& list = it->second;
  if (auto pos = std::find(list.begin(), list.end(), listener); pos != list.end()) list.erase(pos);
}

void EventManager::DispatchClientEvent(ClientEventType type, const std::vector<std::any>& param) {
  auto it = _clientEventListener.find(type);
  if (it == _clientEventListener.end() || it->second.empty()) return;
  // Who was there when the dispatch began, newest first; each is checked against
  // the live list before its call, because handlers may change that list.
  if (snapshots_.size() <= dispatchDepth_) snapshots_.emplace_back();
  std::vector<IClientEventListener*>& snapshot = snapshots_[dispatchDepth_];
  snapshot.assign(it->second.begin(), it->second.end());
  struct Depth {
    size_t& d;
    explicit Depth(size_t& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  } depth(dispatchDepth_);
  for (size_t i = snapshot.size(); i-- > 0;) {
    IClientEventListener* l = snapshot[i];
    auto live = _clientEventListener.find(type);
    if (live == _clientEventListener.end()) return;
    if (std::find(live->second.begin(), live->second.end(), l) == live->second.end()) continue;
    l->OnClientEventHandler(type, param);
  }
}

void EventManager::Forget(IClientEventListener* listener) {
  for (auto& [type, list] : _clientEventListener) std::erase(list, listener);
}

size_t EventManager::ListenerCount(ClientEventType type) const {
  auto it = _clientEventListener.find(type);
  return it == _clientEventListener.end() ? 0 : it->second.size();
}
