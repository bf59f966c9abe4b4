/*
 * Raises SIGTRAP only when the Linux status file shows a non-zero TracerPid; a file that cannot be
 * read counts as no debugger.
 */
#include "engine/log/DebugBreak.h"

#include <csignal>
#include <fstream>
#include <string>

namespace engine::log {

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  return false;
}

void DebugBreak() {
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

}  // namespace engine::log
