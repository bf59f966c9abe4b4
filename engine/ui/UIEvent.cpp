/*
 * Carries out the calls that data binds to UI events, and reads and writes them as JSON. Invoke
 * picks the argument, then offers the method by name to the target's components through the
 * registry. The codec keeps an object argument in objectArg and plain values in arg, and Invoke
 * and Write both look at objectArg first.
 */
#include "engine/ui/UIEvent.h"

#include "engine/object/SceneObject.h"

namespace engine::ui {

bool PersistentCall::Invoke(const reflect::Arg& eventValue) const {
  SceneObject* o = target.Get();
  if (!o) {
    log::Error("UI event: the target of \"{}\" is gone", method);
    return false;
  }
  // The event's value wins when dynamic is set; otherwise an object argument, if there is one,
  // replaces the plain one.
  reflect::Arg a = dynamic ? eventValue : arg;
  if (!dynamic && objectArg) a = static_cast<Object*>(objectArg.Get());
  bool called = false;
  // Copied: a called method may add components.
  std::vector<Component*> comps;
  for (auto& c : o->components()) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!type.empty()) {
      const reflect::TypeInfo* t = reflect::Registry::Find(type);
      // An unknown type name matches no component, so the call ends in the error below.
      if (!t || !t->isInstance || !t->isInstance(c)) continue;
    }
    if (reflect::Registry::Invoke(c, method, a)) {
      called = true;
      // With a type named, the first component that takes the call ends the search; without one,
      // every component that declares the method is called.
      if (!type.empty()) break;
    }
  }
  if (!called) log::Error("UI event: \"{}\" has no {}{}{} to call", o->name, type, type.empty() ? "" : ".", method);
  return called;
}

}  // namespace engine::ui

namespace engine::reflect {

void Codec<ui::PersistentCall>::Read(const Json& j, ui::PersistentCall& v, ReadContext& c) {
  if (!j.is_object()) c.Fail("expected a bound call { \"target\", \"method\" }");
  // Unknown keys are refused, so a misspelt "dynamic" is reported instead of silently ignored.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "type" && it.key() != "method" && it.key() != "arg" &&
        it.key() != "dynamic")
      c.Fail("a bound call has no \"" + it.key() + "\"");
  if (!j.contains("target")) c.Fail("a bound call needs a \"target\"");
  if (!j.contains("method") || !j["method"].is_string()) c.Fail("a bound call needs a \"method\" name");
  v.method = j["method"].get<std::string>();
  if (j.contains("type")) {
    if (!j["type"].is_string()) c.Fail("\"type\" must be a component type name");
    v.type = j["type"].get<std::string>();
    if (!Registry::Find(v.type)) c.Fail("no component type \"" + v.type + "\"");
  }
  if (j.contains("dynamic")) {
    if (!j["dynamic"].is_boolean()) c.Fail("\"dynamic\" must be true or false");
    v.dynamic = j["dynamic"].get<bool>();
  }
  Codec<Ref<SceneObject>>::Read(j["target"], v.target, c);
  if (j.contains("arg")) {
    const Json& a = j["arg"];
    // Integers are tested before numbers in general, as an integer is a number too: 5 is kept as
    // an int, 5.5 as a float.
    if (a.is_boolean())
      v.arg = a.get<bool>();
    else if (a.is_number_integer())
      v.arg = a.get<int>();
    else if (a.is_number())
      v.arg = a.get<float>();
    else if (a.is_string())
      v.arg = a.get<std::string>();
    else if (a.is_object() || a.is_null())
      Codec<Ref<SceneObject>>::Read(a, v.objectArg, c);
    else
      c.Fail("\"arg\" must be a number, a text, true / false or an object reference");
  }
}

Json Codec<ui::PersistentCall>::Write(const ui::PersistentCall& v, const WriteContext& w) {
  Json j;
  j["target"] = WriteObjectRef(v.target.Get(), w);
  if (!v.type.empty()) j["type"] = v.type;
  j["method"] = v.method;
  if (v.objectArg)
    j["arg"] = WriteObjectRef(v.objectArg.Get(), w);
  else if (auto* i = std::get_if<int>(&v.arg))
    j["arg"] = *i;
  else if (auto* f = std::get_if<float>(&v.arg))
    j["arg"] = *f;
  else if (auto* s = std::get_if<std::string>(&v.arg))
    j["arg"] = *s;
  else if (auto* b = std::get_if<bool>(&v.arg))
    j["arg"] = *b;
  // Left out when false, which is what Read assumes for a missing key.
  if (v.dynamic) j["dynamic"] = true;
  return j;
}

}  // namespace engine::reflect
