#pragma once

#include "bridge/call.h"
#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moxtail::bridge {

// A call frame as a page sends it: {"id": <unsigned>, "cmd": <text>, "args": <any>, "bin": [<key>...]}.
// Each key in "bin" names a member of args that crossed as Base64 text; it is parsed back into a byte
// value (Json binary), which the argument decoding reads as the byte list it stands for.
struct CallFrame {
    std::uint64_t id = 0;
    std::string cmd;
    Json args = Json::object();
};

// Thread: any. Failure: "invalid bridge call: <reason>".
Result<CallFrame> parse_call_frame(std::string_view text);

// Frames the host sends to a page, in one ordered stream.
// {"t":"r","id":<id>,"ok":true,"v":<value>} or {"t":"r","id":<id>,"ok":false,"e":<text>}
// Strict Base64 (standard alphabet, padded). Failure: "invalid Base64 text".
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// The value with every byte value (Json binary) turned back into a JSON array of numbers.
Json plain_json(Json value);

std::string answer_frame(std::uint64_t id, const Answer& answer);
// {"t":"e","n":<event>,"p":<payload>}
std::string event_frame(const std::string& event, const std::string& payload_json);

} // namespace moxtail::bridge
