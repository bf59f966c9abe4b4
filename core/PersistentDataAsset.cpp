/*
 * Copies an asset's fields to and from the preference store as JSON text. Load and Reset differ
 * only in the key they pass to LoadFrom.
 */
#include "core/PersistentDataAsset.h"

#include "core/AppPreferences.h"

#include "engine/json/Text.h"
#include "engine/log/Log.h"

void PersistentDataAsset::init() {
  if (!AppPreferences::GetString(namePre, "").empty()) {
    Load();
    return;
  }
  // The backup goes first: a text under namePre is what makes init load, so a run that stops
  // between the two writes does both again next time.
  SaveOld();
  Save();
}

void PersistentDataAsset::Save() {
  AppPreferences::SetString(namePre, engine::json::Write(ToJson()));
  AppPreferences::Save();
}

void PersistentDataAsset::SaveOld() {
  AppPreferences::SetString(namePre + Old, engine::json::Write(ToJson()));
  AppPreferences::Save();
}

void PersistentDataAsset::Load() { LoadFrom(namePre); }
// Only the fields in memory change; the text under namePre stays until Save is called.
void PersistentDataAsset::Reset() { LoadFrom(namePre + Old); }

void PersistentDataAsset::LoadFrom(const std::string& key) {
  const std::string text = AppPreferences::GetString(key, "");
  if (text.empty()) return;  // nothing stored: the fields stay as they are
  try {
    engine::json::Node fields = engine::json::Parse(text);
    if (!fields.isObject()) throw engine::json::ConversionError("the stored text is not an object of fields");
    // Read into a copy first, so a text that fails half-way changes nothing.
    const engine::json::Node before = ToJson();
    try {
      FromJson(fields);
    } catch (...) {
      FromJson(before);
      // Passed on to the outer handler, which logs the warning.
      throw;
    }
  } catch (const std::exception& e) {
    engine::log::Warning("PersistentDataAsset: the text under {} cannot be read ({}); the fields are kept", key, e.what());
  }
}
