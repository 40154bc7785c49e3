/*
 * Parses and checks the call frames pages send, and writes the answer and event frames the host
 * sends back. parse_call_frame uses decode_base64 to turn each member named in "bin" into a Json
 * binary value, and plain_json turns such values back into ordinary JSON. Both frame writers
 * insert JSON text that is already serialized without parsing it again, so callers must pass valid
 * JSON or an empty string.
 */
#include "bridge/protocol.h"

#include <array>

namespace moxtail::bridge {

std::string command_not_found_text(const std::string& name) {
    return "command " + name + " not found";
}

Result<CallFrame> parse_call_frame(std::string_view text) {
    Json frame;
    try {
        // The JSON library reports parse errors by throwing; they are caught here and its message
        // is appended to the fixed prefix.
        frame = Json::parse(text.begin(), text.end());
    } catch (const std::exception& error) {
        return fail(std::string("invalid bridge call: ") + error.what());
    }
    if (!frame.is_object())
        return fail("invalid bridge call: not an object");
    auto id = frame.find("id");
    auto cmd = frame.find("cmd");
    // A negative, fractional or text id fails here, because the JSON library stores only
    // non-negative integers as unsigned numbers.
    if (id == frame.end() || !id->is_number_unsigned())
        return fail("invalid bridge call: missing id");
    if (cmd == frame.end() || !cmd->is_string())
        return fail("invalid bridge call: missing cmd");
    CallFrame call;
    call.id = id->get<std::uint64_t>();
    call.cmd = cmd->get<std::string>();
    if (auto args = frame.find("args"); args != frame.end())
        call.args = std::move(*args);
    // The byte list needs object args. With args absent, any listed key is not found and the call
    // fails, while an empty list passes. A key listed twice also fails, because on the second pass
    // its member is already binary.
    if (auto bin = frame.find("bin"); bin != frame.end()) {
        if (!bin->is_array() || !call.args.is_object())
            return fail("invalid bridge call: bad byte list");
        for (const auto& key : *bin) {
            auto member = key.is_string() ? call.args.find(key.get<std::string>()) : call.args.end();
            if (member == call.args.end() || !member->is_string())
                return fail("invalid bridge call: bad byte list");
            auto bytes = decode_base64(member->get_ref<const std::string&>());
            if (!bytes)
                return fail("invalid bridge call: bad byte list");
            *member = Json::binary(std::move(*bytes));
        }
    }
    return call;
}

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    static const auto table = [] {
        std::array<int, 256> values{};
        values.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(alphabet[i])] = i;
        return values;
    }();
    // Empty text passes every check and decodes to no bytes.
    if (text.size() % 4 != 0)
        return fail("invalid Base64 text");
    std::size_t padding = 0;
    // Padding is counted only at the very end, so an '=' anywhere else has no table value and
    // fails below.
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int value = table[static_cast<unsigned char>(c)];
            // Example: "TWE=" has padding 1, so the '=' at j = 3 counts as 0. The group becomes
            // 0x4D6100, which gives bytes 0x4D and 0x61, and the low byte is dropped.
            if (c == '=' && last && j >= 4 - padding)
                value = 0;
            else if (value < 0)
                return fail("invalid Base64 text");
            group = group << 6 | std::uint32_t(value);
        }
        // Spare bits of a padded group must be zero (one text for one byte sequence).
        if (last && ((padding == 1 && (group & 0xff)) || (padding == 2 && (group & 0xffff))))
            return fail("invalid Base64 text");
        bytes.push_back(std::uint8_t(group >> 16));
        if (!last || padding < 2)
            bytes.push_back(std::uint8_t(group >> 8));
        if (!last || padding < 1)
            bytes.push_back(std::uint8_t(group));
    }
    return bytes;
}

Json plain_json(Json value) {
    if (value.is_binary()) {
        Json list = Json::array();
        for (std::uint8_t byte : value.get_binary())
            list.push_back(byte);
        return list;
    }
    if (value.is_array() || value.is_object())
        for (auto& element : value)
            element = plain_json(std::move(element));
    return value;
}

std::string answer_frame(std::uint64_t id, const Answer& answer) {
    std::string frame = R"({"t":"r","id":)" + std::to_string(id);
    if (answer.ok) {
        frame += R"(,"ok":true,"v":)";
        // Empty success text means no value and becomes null. Error text is escaped, so id 7 with
        // error x gives {"t":"r","id":7,"ok":false,"e":"x"}.
        frame += answer.text.empty() ? "null" : answer.text;
    } else {
        frame += R"(,"ok":false,"e":)";
        frame += dump_compact(Json(answer.text));
    }
    frame += '}';
    return frame;
}

std::string event_frame(const std::string& event, const std::string& payload_json) {
    // The event name is escaped as a JSON string, while the payload is inserted as is, with empty
    // meaning null.
    std::string frame = R"({"t":"e","n":)" + dump_compact(Json(event)) + R"(,"p":)";
    frame += payload_json.empty() ? "null" : payload_json;
    frame += '}';
    return frame;
}

} // namespace moxtail::bridge
