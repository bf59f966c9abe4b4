/*
 * Gives the values of Faction and Relations their text names, once for reflection and once for
 * JSON.
 */
#include "player/Faction.h"

#include "engine/json/Serializer.h"
#include "engine/reflect/Registry.h"

ENGINE_ENUM(Faction, {"NoneFaction", Faction::NoneFaction}, {"Player", Faction::Player},
            {"Civilian", Faction::Civilian}, {"Gang", Faction::Gang}, {"Police", Faction::Police},
            {"Military", Faction::Military}, {"Rednecks", Faction::Rednecks}, {"Mafia", Faction::Mafia},
            {"Yakuza", Faction::Yakuza}, {"Transformer", Faction::Transformer}, {"Boss", Faction::Boss},
            {"Zombie", Faction::Zombie});
// The JSON mapping reuses the names registered by ENGINE_ENUM above, so it has to follow it and
// keeps no second list.
ENGINE_JSON_ENUM(Faction, "Faction", engine::reflect::EnumNames<Faction>::names);
ENGINE_ENUM(Relations, {"Friendly", Relations::Friendly}, {"Neutral", Relations::Neutral},
            {"Hostile", Relations::Hostile});
ENGINE_JSON_ENUM(Relations, "Relations", engine::reflect::EnumNames<Relations>::names);
