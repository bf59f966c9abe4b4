/*
 * Numbers objects from 1 and clears their shared token on destruction, emptying handles.
 */
#include "engine/object/Object.h"

namespace engine {
namespace {
int nextInstanceId = 1;
}

Object::Object() : instanceId_(nextInstanceId++), token_(std::make_shared<ObjectToken>()) { token_->object = this; }

Object::~Object() { token_->object = nullptr; }

}  // namespace engine
