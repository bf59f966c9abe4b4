/*
 * Forwards the untyped JSON read to the engine's serializer.
 */
#include "core/DorvoSerializier.h"

engine::json::Boxed DorvoSerializier::JSONDeserialize(std::string_view str) { return engine::json::DeserializeObject(str); }
