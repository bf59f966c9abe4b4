#pragma once
// The JSON value type the engine reads data with and writes dumps with.
#include <nlohmann/json.hpp>

namespace engine {
using Json = nlohmann::ordered_json;
}
