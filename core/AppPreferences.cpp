#include "core/AppPreferences.h"

#include "core/ChannelTool.h"

#include "engine/prefs/Prefs.h"

std::string AppPreferences::GetString(std::string_view key, std::string_view def) { return engine::Prefs::GetString(key, def); }
int AppPreferences::GetInt(std::string_view key, int def) { return engine::Prefs::GetInt(key, def); }
float AppPreferences::GetFloat(std::string_view key, float def) { return engine::Prefs::GetFloat(key, def); }
void AppPreferences::SetString(std::string_view key, std::string_view value) { engine::Prefs::SetString(key, value); }
void AppPreferences::SetInt(std::string_view key, int value) { engine::Prefs::SetInt(key, value); }
void AppPreferences::SetFloat(std::string_view key, float value) { engine::Prefs::SetFloat(key, value); }
bool AppPreferences::HasKey(std::string_view key) { return engine::Prefs::HasKey(key); }
void AppPreferences::DeleteKey(std::string_view key) { engine::Prefs::DeleteKey(key); }
void AppPreferences::Save() { engine::Prefs::Save(); }

void AppPreferences::DeleteAll() {
  engine::Prefs::DeleteAll();
  ChannelTool::AddMoney(-ChannelTool::GetMoney());
  ChannelTool::AddGems(-ChannelTool::GetGems());
}
