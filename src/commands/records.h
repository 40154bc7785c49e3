#pragma once

#include "commands/command.h"

#include <string>
#include <vector>

namespace moxtail::commands {

// The AI provider ids in their fixed order.
const std::vector<std::string>& ai_provider_ids();

// The record arguments of the command table. Their owners may give them their own reader (RecordSpec::read).
// ScreenOsdPointArg: n (optional unsigned 32-bit), x, y (required numbers), label (optional text).
const RecordSpec& screen_osd_point_arg();
// AiChatConfigPatch: provider (optional provider id), then one optional ProviderConfigPatch per provider id:
// runtimeMode (optional "bundled", "external_binary" or "external_endpoint"), externalBinary, endpoint, token
// (optional texts), disableToolSkillCalls (optional boolean).
const RecordSpec& ai_chat_config_patch();
// NotificationsFeed: schemaVersion (unsigned 32-bit, 0 when absent), generatedAt (optional text), ttlSeconds
// (optional unsigned), items (a list, empty when absent).
const RecordSpec& notifications_feed();

} // namespace moxtail::commands
