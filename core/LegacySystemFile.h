#pragma once
// File operations of an old tool set that were never implemented; every call
// fails loudly instead of pretending to work.
#include <stdexcept>
#include <string>

namespace LegacySystem::IO {

class File {
 public:
  [[noreturn]] static void Delete(const std::string&) { throw std::logic_error("File.Delete is not implemented"); }
  [[noreturn]] static void AppendText(const std::string&) { throw std::logic_error("File.AppendText is not implemented"); }
  [[noreturn]] static void OpenText(const std::string&) { throw std::logic_error("File.OpenText is not implemented"); }
};

}  // namespace LegacySystem::IO
