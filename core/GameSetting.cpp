/*
 * Registers the channel names for reflection and JSON, and exposes appChannelType as a field of
 * the component.
 */
#include "core/GameSetting.h"

#include "engine/json/Serializer.h"
#include "engine/reflect/Registry.h"

ENGINE_ENUM(ChannelType, {"XiaoMi", ChannelType::XiaoMi}, {"Oppo", ChannelType::Oppo}, {"Vivo", ChannelType::Vivo},
            {"TikTaok", ChannelType::TikTaok}, {"_233", ChannelType::_233}, {"Ios", ChannelType::Ios},
            {"Huawei", ChannelType::Huawei}, {"HuaweiTest", ChannelType::HuaweiTest}, {"NoAd", ChannelType::NoAd});
// Takes its names from the reflection table, so both forms spell a channel alike.
ENGINE_JSON_ENUM(ChannelType, "ChannelType", engine::reflect::EnumNames<ChannelType>::names);

ENGINE_REFLECT(GameSetting, engine::Behaviour) { t.Field("appChannelType", &GameSetting::appChannelType); }
