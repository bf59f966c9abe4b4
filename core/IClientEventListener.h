#pragma once
// A listener on the client event bus. A listener that goes away while still
// registered is taken off the bus, so a dispatch never reaches a dead listener.
#include "core/ClientEventType.h"

#include <any>
#include <string>
#include <vector>

class IClientEventListener {
 public:
  virtual ~IClientEventListener();
  virtual void OnClientEventHandler(ClientEventType type, const std::vector<std::any>& param) = 0;
  // The listener's text form in the bus's log lines (its type name by default).
  virtual std::string ToString() const;
};
