/*
 * Defines the record specs that the command decoder checks record arguments against. Each spec is
 * built once, in a function-local static on first use, and returned by reference. Because of this,
 * fields can safely point at other statics, such as member lists and the nested provider spec.
 * Small helpers mark fields optional or required. Defaulted fields carry the value used when the
 * key is absent.
 */
#include "commands/records.h"

#include <cstdint>
#include <limits>

namespace moxtail::commands {

namespace {

RecordField optional_field(std::string name, FieldType type) {
    return {std::move(name), type, Presence::optional};
}

RecordField required_field(std::string name, FieldType type) {
    return {std::move(name), type, Presence::required};
}

// The field keeps only a pointer to members, so the list must outlive the spec; each caller here
// passes a function-local static.
RecordField member_field(std::string name, const std::vector<std::string>& members) {
    RecordField field = optional_field(std::move(name), FieldType::enumerated);
    field.members = &members;
    return field;
}

const std::vector<std::string>& runtime_modes() {
    // These strings are compared exactly, letter case included, against the runtimeMode text.
    static const std::vector<std::string> modes{"bundled", "external_binary", "external_endpoint"};
    return modes;
}

const RecordSpec& provider_config_patch() {
    static const RecordSpec spec{"ProviderConfigPatch",
                                 {member_field("runtimeMode", runtime_modes()),
                                  optional_field("externalBinary", FieldType::text),
                                  optional_field("endpoint", FieldType::text), optional_field("token", FieldType::text),
                                  optional_field("disableToolSkillCalls", FieldType::boolean)},
                                 {}};
    return spec;
}

} // namespace

const std::vector<std::string>& ai_provider_ids() {
    static const std::vector<std::string> ids{"vornhook",    "openclaw", "hermes",       "opencode",
                                              "claude_code", "codex",    "codex_desktop"};
    return ids;
}

const RecordSpec& screen_osd_point_arg() {
    static const RecordSpec spec = [] {
        RecordField n = optional_field("n", FieldType::unsigned_integer);
        // Caps n at the 32-bit unsigned maximum; read_unsigned rejects larger values, negatives
        // and fractions.
        n.max = std::numeric_limits<std::uint32_t>::max();
        return RecordSpec{"ScreenOsdPointArg",
                          {n, required_field("x", FieldType::number), required_field("y", FieldType::number),
                           optional_field("label", FieldType::text)},
                          {}};
    }();
    return spec;
}

const RecordSpec& ai_chat_config_patch() {
    static const RecordSpec spec = [] {
        // provider comes first, then one record field per provider id in ai_provider_ids order,
        // and all of them point at the same shared ProviderConfigPatch spec. With the seven ids
        // this gives eight fields.
        RecordSpec patch{"AiChatConfigPatch", {member_field("provider", ai_provider_ids())}, {}};
        for (const auto& id : ai_provider_ids()) {
            RecordField section = optional_field(id, FieldType::record);
            section.record = &provider_config_patch();
            patch.fields.push_back(section);
        }
        return patch;
    }();
    return spec;
}

const RecordSpec& notifications_feed() {
    static const RecordSpec spec = [] {
        // Defaulted to 0, so a feed without schemaVersion still decodes; items likewise defaults
        // to an empty array.
        RecordField schema{"schemaVersion", FieldType::unsigned_integer, Presence::defaulted, 0};
        schema.max = std::numeric_limits<std::uint32_t>::max();
        RecordField items{"items", FieldType::list, Presence::defaulted, Json::array()};
        return RecordSpec{"NotificationsFeed",
                          {schema, optional_field("generatedAt", FieldType::text),
                           optional_field("ttlSeconds", FieldType::unsigned_integer), items},
                          {}};
    }();
    return spec;
}

} // namespace moxtail::commands
