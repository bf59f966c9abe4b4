// libFuzzer target: the stored-text reader of the profile store over arbitrary
// texts. It must never crash, and whatever it reads must write back to a text
// that reads the same.
#include "engine/json/Serializer.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace ej = engine::json;

struct Leaf {
  int Id = 0;
  float Width = 0;
  static void Describe(ej::Record<Leaf>& r) { r.Name("Fuzz.Leaf").Member("Id", &Leaf::Id).Member("Width", &Leaf::Width); }
};
struct Holder {
  std::string Name;
  std::vector<std::shared_ptr<Leaf>> Leaves;
  std::map<int, double> Table;
  static void Describe(ej::Record<Holder>& r) {
    r.Name("Fuzz.Holder").Member("Name", &Holder::Name).Member("Leaves", &Holder::Leaves).Member("Table", &Holder::Table);
  }
};

template <class T> void TryRead(const ej::Node& n) {
  try {
    T v = ej::FromNode<T>(n);
    (void)ej::Serialize(v);
  } catch (const ej::ConversionError&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ej::Node tree;
  try {
    tree = ej::Parse(text);
  } catch (const ej::ParseError&) {
    return 0;
  }
  const std::string written = ej::Write(tree);
  try {
    if (ej::Write(ej::Parse(written)) != written) std::abort();
  } catch (const ej::ParseError&) {
    std::abort();  // the reader refused the writer's own text
  }
  try {
    const ej::Boxed b = ej::DeserializeObject(text);
    TryRead<std::int32_t>(b.content);
    TryRead<std::int64_t>(b.content);
    TryRead<float>(b.content);
    TryRead<double>(b.content);
    TryRead<bool>(b.content);
    TryRead<std::string>(b.content);
    TryRead<std::vector<int>>(b.content);
    TryRead<std::map<std::string, bool>>(b.content);
    TryRead<Holder>(b.content);
  } catch (const ej::ConversionError&) {
  } catch (const ej::ParseError&) {
  }
  TryRead<Holder>(tree);
  TryRead<std::vector<std::shared_ptr<Holder>>>(tree);
  return 0;
}
