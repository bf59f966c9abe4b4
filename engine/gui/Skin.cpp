/*
 * Reads a GUI skin from its JSON file into a Skin that starts with the default values, so a key
 * left out keeps its default: a file holding only "fontSize" still has a labelWidth of 140. Load
 * walks the keys, matching colours through a table and handling sizes and label styles by name.
 * The ReadContext carries the file and current field along, so that a failure at any depth can say
 * where it happened.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/app/Application.h"
#include "engine/gui/Gui.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Numbers.h"

namespace engine::gui {

namespace {

// The type is checked first so that text or a list gets this message as well. Writing the test as
// !(size >= 0) also rejects NaN, which size < 0 would let through.
float Size(const Json& v, reflect::ReadContext& c) {
  if (!v.is_number()) c.Fail("expected a size in pixels (0 or more)");
  const float size = reflect::Number<float>(v, c);
  if (!(size >= 0)) c.Fail("expected a size in pixels (0 or more)");
  return size;
}

}  // namespace

Skin Skin::Load(const std::string& name) {
  reflect::ReadContext c;
  c.file = "ui/skins/" + name + ".json";
  const std::string path = app::Application::DataPath() + "/" + c.file;
  std::ifstream in(path);
  if (!in) throw reflect::DataError(c.file + ": no such GUI skin");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Json j = reflect::ParseDataText(text, c.file);
  if (!j.is_object()) c.Fail("a skin is a JSON object");
  Skin s;
  // Maps each colour key to its member. A colour added to Skin needs a row here, or its key is
  // refused as unknown.
  const std::pair<const char*, Color Skin::*> colours[] = {{"text", &Skin::text},
                                                           {"window", &Skin::window},
                                                           {"box", &Skin::box},
                                                           {"button", &Skin::button},
                                                           {"buttonHovered", &Skin::buttonHovered},
                                                           {"buttonActive", &Skin::buttonActive},
                                                           {"frame", &Skin::frame}};
  for (auto& [key, v] : j.items()) {
    // Set before the value is read, since the readers report errors through the context.
    c.field = key;
    bool done = false;
    for (auto& [n, member] : colours)
      if (key == n) {
        reflect::Codec<Color>::Read(v, s.*member, c);
        done = true;
      }
    if (done) continue;
    if (key == "fontSize") {
      s.fontSize = Size(v, c);
    } else if (key == "labelWidth") {
      s.labelWidth = Size(v, c);
    } else if (key == "labels") {
      if (!v.is_array()) c.Fail("expected a list of label styles");
      for (const Json& l : v) {
        // The order of the tests matters: "name" is looked up only once the entry is known to be
        // an object that has it.
        if (!l.is_object() || !l.contains("name") || !l["name"].is_string()) c.Fail("a label style needs a \"name\"");
        LabelStyle style;
        style.name = l["name"].get<std::string>();
        style.color = s.text;
        for (auto& [lk, lv] : l.items()) {
          // For a style named "title" with a bad colour, the field reads "labels/title/color".
          c.field = "labels/" + style.name + "/" + lk;
          if (lk == "name") continue;
          if (lk == "fontSize")
            style.fontSize = Size(lv, c);
          else if (lk == "color")
            reflect::Codec<Color>::Read(lv, style.color, c);
          else
            reflect::FailUnknownKey(c, lk, reflect::Keys({"name", "fontSize", "color"}), "label style");
        }
        // Styles keep their file order, and a repeated name is not refused here: both entries are
        // stored.
        s.labels.push_back(std::move(style));
      }
    } else {
      reflect::FailUnknownKey(c, key, {}, "skin");
    }
  }
  return s;
}

}  // namespace engine::gui
