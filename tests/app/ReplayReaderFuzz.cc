// libFuzzer target: the replay reader over arbitrary texts. Whatever the file
// holds, reading it ends in a replay or in an error naming the file: never a
// crash, a hang or another kind of exception.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "app/Replay.h"
#include "engine/reflect/DataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    bayside::Replay::Parse(engine::reflect::ParseDataText(text, "run.json"), "run.json");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
