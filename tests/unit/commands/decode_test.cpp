/*
 * Table-driven tests of decode_argument, which reads one declared key from a call body and turns
 * it into an ArgValue for its ArgType, or fails with a reason. Each DecodeCase pairs an Argument
 * and a body with either the expected value or the reason text; the test adds the fixed "invalid
 * args" prefix itself. Record specs accept an object or a positional array and drop unknown keys
 * and null fields. Further tests cover calls that carry raw bytes instead of JSON, and the
 * shortening of long strings in error texts.
 */
#include "commands/decode.h"
#include "commands/records.h"

#include <gtest/gtest.h>

#include <limits>

using namespace moxtail;
using namespace moxtail::commands;

namespace {

// A case expects success when value is set and expects the error text when it is empty.
struct DecodeCase {
    const char* what;
    Argument argument;
    const char* body; // JSON text of the whole call body
    std::optional<ArgValue> value;
    std::string error; // the reason after "invalid args `k` for command `cmd`: "
};

// Every helper uses the key "k", so every error prefix reads "invalid args `k` for command `cmd`".
Argument arg(ArgType type) {
    return {"k", type};
}
// The Argument stores the address of spec, not a copy of it.
Argument record_arg(ArgType type, const RecordSpec& spec) {
    return {"k", type, &spec};
}
// An enumerated argument whose allowed texts are the ai_provider_ids list.
Argument provider_arg() {
    return {"k", ArgType::enumerated, nullptr, &ai_provider_ids()};
}

// The alternative is named with in_place_type, so the value is the text alternative and not a Json
// holding a string.
ArgValue text_value(std::string text) {
    return ArgValue(std::in_place_type<std::string>, std::move(text));
}
ArgValue json_value(const char* text) {
    return ArgValue(std::in_place_type<Json>, Json::parse(text));
}
// A record list compares as a vector of Json objects, one per element, in order.
ArgValue records(std::initializer_list<const char*> texts) {
    std::vector<Json> list;
    for (const char* text : texts)
        list.push_back(Json::parse(text));
    return list;
}

// The reason given when a required key is absent; unlike the other reasons, it puts no backticks
// around the names.
const char* const missing = "command cmd missing required key k";

// Rules these cases pin down: text is not trimmed; required types fail on an absent key and on
// null; optional text and optional unsigned read absent and null as empty; a number accepts
// integers and yields a double, so 3 becomes 3.0; optional unsigned reaches the largest uint64
// value but rejects fractions and negatives; byte lists take only integers from 0 to 255;
// enumerated texts match case-sensitively; any_json accepts null as a value but still fails on an
// absent key.
std::vector<DecodeCase> decode_cases() {
    using std::nullopt;
    using OptText = std::optional<std::string>;
    using OptUnsigned = std::optional<std::uint64_t>;
    // Records: unknown keys and null fields are dropped, so "n2":null, "runtimeMode":null and
    // "codex":null disappear. Array forms are positional and skip null slots, so [null,10,20]
    // gives x 10 and y 20. A point array may hold at most 4 items. An empty feed takes
    // schemaVersion 0 and empty items, yet an explicit null schemaVersion is rejected. When the
    // body is an array or a number, required keys are reported missing and optional ones read as
    // absent, even if the array contains an object with "k".
    return {
        {"text as sent", arg(ArgType::text), R"({"k":" a b "})", text_value(" a b "), ""},
        {"text absent", arg(ArgType::text), R"({})", nullopt, missing},
        {"text null", arg(ArgType::text), R"({"k":null})", nullopt, "invalid type: unit value, expected a string"},
        {"text number", arg(ArgType::text), R"({"k":5})", nullopt, "invalid type: integer `5`, expected a string"},
        {"extra keys ignored", arg(ArgType::text), R"({"k":"v","K":1,"other":[]})", text_value("v"), ""},
        {"boolean", arg(ArgType::boolean), R"({"k":false})", ArgValue(false), ""},
        {"boolean absent", arg(ArgType::boolean), R"({})", nullopt, missing},
        {"boolean null", arg(ArgType::boolean), R"({"k":null})", nullopt,
         "invalid type: unit value, expected a boolean"},
        {"boolean string", arg(ArgType::boolean), R"({"k":"true"})", nullopt,
         "invalid type: string \"true\", expected a boolean"},
        {"number whole", arg(ArgType::number), R"({"k":3})", ArgValue(3.0), ""},
        {"number fraction", arg(ArgType::number), R"({"k":-0.25})", ArgValue(-0.25), ""},
        {"number absent", arg(ArgType::number), R"({})", nullopt, missing},
        {"number null", arg(ArgType::number), R"({"k":null})", nullopt, "invalid type: unit value, expected a number"},
        {"number string", arg(ArgType::number), R"({"k":"0.5"})", nullopt,
         "invalid type: string \"0.5\", expected a number"},
        {"optional text", arg(ArgType::optional_text), R"({"k":""})", ArgValue(OptText("")), ""},
        {"optional text absent", arg(ArgType::optional_text), R"({})", ArgValue(OptText()), ""},
        {"optional text null", arg(ArgType::optional_text), R"({"k":null})", ArgValue(OptText()), ""},
        {"optional text boolean", arg(ArgType::optional_text), R"({"k":true})", nullopt,
         "invalid type: boolean `true`, expected a string"},
        {"optional unsigned", arg(ArgType::optional_unsigned), R"({"k":1500})", ArgValue(OptUnsigned(1500)), ""},
        {"optional unsigned max", arg(ArgType::optional_unsigned), R"({"k":18446744073709551615})",
         ArgValue(OptUnsigned(std::numeric_limits<std::uint64_t>::max())), ""},
        {"optional unsigned absent", arg(ArgType::optional_unsigned), R"({})", ArgValue(OptUnsigned()), ""},
        {"optional unsigned null", arg(ArgType::optional_unsigned), R"({"k":null})", ArgValue(OptUnsigned()), ""},
        {"optional unsigned fraction", arg(ArgType::optional_unsigned), R"({"k":1500.5})", nullopt,
         "invalid type: floating point `1500.5`, expected an unsigned integer"},
        {"optional unsigned negative", arg(ArgType::optional_unsigned), R"({"k":-1})", nullopt,
         "invalid value: integer `-1`, expected an unsigned integer"},
        {"optional unsigned string", arg(ArgType::optional_unsigned), R"({"k":"5"})", nullopt,
         "invalid type: string \"5\", expected an unsigned integer"},
        {"byte list", arg(ArgType::byte_list), R"({"k":[0,7,255]})", ArgValue(std::vector<std::uint8_t>{0, 7, 255}),
         ""},
        {"byte list absent", arg(ArgType::byte_list), R"({})", nullopt, missing},
        {"byte list null", arg(ArgType::byte_list), R"({"k":null})", nullopt,
         "invalid type: unit value, expected a sequence of bytes"},
        {"byte list string", arg(ArgType::byte_list), R"({"k":"AAEC"})", nullopt,
         "invalid type: string \"AAEC\", expected a sequence of bytes"},
        {"byte out of range", arg(ArgType::byte_list), R"({"k":[1,256]})", nullopt,
         "invalid value: integer `256`, expected a byte (0 to 255)"},
        {"byte fraction", arg(ArgType::byte_list), R"({"k":[1.5]})", nullopt,
         "invalid type: floating point `1.5`, expected a byte (0 to 255)"},
        {"points as objects", record_arg(ArgType::record_list, screen_osd_point_arg()),
         R"({"k":[{"x":1,"y":2.5,"extra":true},{"n":2,"x":3,"y":4,"label":"Save","n2":null}]})",
         records({R"({"x":1,"y":2.5})", R"({"n":2,"x":3,"y":4,"label":"Save"})"}), ""},
        {"points as arrays", record_arg(ArgType::record_list, screen_osd_point_arg()),
         R"({"k":[[null,10,20],[1,10,20,"Open"]]})",
         records({R"({"x":10,"y":20})", R"({"n":1,"x":10,"y":20,"label":"Open"})"}), ""},
        {"points absent", record_arg(ArgType::record_list, screen_osd_point_arg()), R"({})", nullopt, missing},
        {"points null", record_arg(ArgType::record_list, screen_osd_point_arg()), R"({"k":null})", nullopt,
         "invalid type: unit value, expected a sequence of struct ScreenOsdPointArg"},
        {"point without y", record_arg(ArgType::record_list, screen_osd_point_arg()),
         R"({"k":[{"x":1,"y":2},{"x":1}]})", nullopt, "element 1: missing field `y`"},
        {"point with a text x", record_arg(ArgType::record_list, screen_osd_point_arg()), R"({"k":[{"x":"1","y":2}]})",
         nullopt, "element 0: field `x`: invalid type: string \"1\", expected a number"},
        {"point number too large", record_arg(ArgType::record_list, screen_osd_point_arg()),
         R"({"k":[{"n":4294967296,"x":1,"y":2}]})", nullopt,
         "element 0: field `n`: invalid value: integer `4294967296`, expected an unsigned 32-bit integer"},
        {"point array too long", record_arg(ArgType::record_list, screen_osd_point_arg()), R"({"k":[[1,2,3,"a",5]]})",
         nullopt, "element 0: invalid length 5, expected struct ScreenOsdPointArg with at most 4 elements"},
        {"point of another type", record_arg(ArgType::record_list, screen_osd_point_arg()), R"({"k":[7]})", nullopt,
         "element 0: invalid type: integer `7`, expected struct ScreenOsdPointArg"},
        {"patch as object", record_arg(ArgType::record, ai_chat_config_patch()),
         R"({"k":{"provider":"hermes","hermes":{"token":"t","runtimeMode":null,"x":1},"codex":null,"other":2}})",
         json_value(R"({"provider":"hermes","hermes":{"token":"t"}})"), ""},
        {"patch as array", record_arg(ArgType::record, ai_chat_config_patch()), R"({"k":["codex",[null,"/bin/vh"]]})",
         json_value(R"({"provider":"codex","vornhook":{"externalBinary":"/bin/vh"}})"), ""},
        {"patch absent", record_arg(ArgType::record, ai_chat_config_patch()), R"({})", nullopt, missing},
        {"patch null", record_arg(ArgType::record, ai_chat_config_patch()), R"({"k":null})", nullopt,
         "invalid type: unit value, expected struct AiChatConfigPatch"},
        {"patch string", record_arg(ArgType::record, ai_chat_config_patch()), R"({"k":"vornhook"})", nullopt,
         "invalid type: string \"vornhook\", expected struct AiChatConfigPatch"},
        {"patch with an unknown provider", record_arg(ArgType::record, ai_chat_config_patch()),
         R"({"k":{"provider":"Hermes"}})", nullopt,
         "field `provider`: unknown variant `Hermes`, expected one of `vornhook`, `openclaw`, `hermes`, "
         "`opencode`, `claude_code`, `codex`, `codex_desktop`"},
        {"patch with a bad section", record_arg(ArgType::record, ai_chat_config_patch()),
         R"({"k":{"openclaw":{"disableToolSkillCalls":"yes"}}})", nullopt,
         "field `openclaw`: field `disableToolSkillCalls`: invalid type: string \"yes\", expected a boolean"},
        {"empty feed takes the defaults", record_arg(ArgType::record, notifications_feed()), R"({"k":{}})",
         json_value(R"({"schemaVersion":0,"items":[]})"), ""},
        {"feed as array", record_arg(ArgType::record, notifications_feed()), R"({"k":[1,"today",60,[{"id":"a"}]]})",
         json_value(R"({"schemaVersion":1,"generatedAt":"today","ttlSeconds":60,"items":[{"id":"a"}]})"), ""},
        {"feed with a null schema version", record_arg(ArgType::record, notifications_feed()),
         R"({"k":{"schemaVersion":null}})", nullopt,
         "field `schemaVersion`: invalid type: unit value, expected an unsigned 32-bit integer"},
        {"enumerated", provider_arg(), R"({"k":"codex_desktop"})", text_value("codex_desktop"), ""},
        {"enumerated absent", provider_arg(), R"({})", nullopt, missing},
        {"enumerated null", provider_arg(), R"({"k":null})", nullopt, "invalid type: unit value, expected a string"},
        {"enumerated in capitals", provider_arg(), R"({"k":"VORNHOOK"})", nullopt,
         "unknown variant `VORNHOOK`, expected one of `vornhook`, `openclaw`, `hermes`, `opencode`, "
         "`claude_code`, `codex`, `codex_desktop`"},
        {"any value", arg(ArgType::any_json), R"({"k":{"a":[1,"x"]}})", json_value(R"({"a":[1,"x"]})"), ""},
        {"any value null", arg(ArgType::any_json), R"({"k":null})", json_value("null"), ""},
        {"any value absent", arg(ArgType::any_json), R"({})", nullopt, missing},
        {"array body: required missing", arg(ArgType::text), R"(["k"])", nullopt, missing},
        {"array body: optional absent", arg(ArgType::optional_text), R"([{"k":"v"}])", ArgValue(OptText()), ""},
        {"number body: any value missing", arg(ArgType::any_json), R"(5)", nullopt, missing},
        {"number body: optional unsigned absent", arg(ArgType::optional_unsigned), R"(5)", ArgValue(OptUnsigned()), ""},
    };
}

} // namespace

// ASSERT stops the loop at the first failing case, and c.what names it in the message.
TEST(DecodeArgument, FollowsTheRulesOfEachType) {
    for (const auto& c : decode_cases()) {
        bridge::CommandCall call;
        call.name = "cmd";
        call.body = Json::parse(c.body);
        auto decoded = decode_argument(call, c.argument);
        if (c.value) {
            ASSERT_TRUE(decoded) << c.what << ": " << decoded.error_text();
            EXPECT_EQ(decoded.value(), *c.value) << c.what;
        } else {
            ASSERT_FALSE(decoded) << c.what;
            EXPECT_EQ(decoded.error_text(), "invalid args `k` for command `cmd`: " + c.error) << c.what;
        }
    }
}

// raw_body marks a call whose body is a bytes payload. Every key type, any_json included, is
// refused with the same text instead of being read as absent.
TEST(DecodeArgument, RefusesARawBytePayloadForEveryKey) {
    bridge::CommandCall call;
    call.name = "upload_avatar";
    call.raw_body = true;
    for (ArgType type : {ArgType::text, ArgType::optional_text, ArgType::any_json}) {
        auto decoded = decode_argument(call, {"originalName", type});
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error_text(), "invalid args `originalName` for command `upload_avatar`: expected a JSON "
                                        "value for key `originalName`, but the call carried a bytes payload");
    }
}

// Found strings longer than 64 characters are cut to 64 and followed by "..."; in the
// unknown-variant text the "..." stays inside the backticks. Only the start is compared, because
// the list of allowed variants follows.
TEST(DecodeArgument, CutsLongStringsInRejections) {
    std::string long_text(200, 'a');
    EXPECT_EQ(describe_found(Json(long_text)), "string \"" + std::string(64, 'a') + "\"...");
    auto member = read_member(Json(long_text), ai_provider_ids());
    ASSERT_FALSE(member);
    EXPECT_EQ(member.error_text().rfind("unknown variant `" + std::string(64, 'a') + "...`, expected one of", 0), 0u);
}
