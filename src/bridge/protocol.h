#pragma once

#include "bridge/call.h"
#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace moxtail::bridge {

// A call frame as a page sends it: {"id": <unsigned>, "cmd": <text>, "args": <any>}.
struct CallFrame {
    std::uint64_t id = 0;
    std::string cmd;
    Json args = Json::object();
};

// Thread: any. Failure: "invalid bridge call: <reason>".
Result<CallFrame> parse_call_frame(std::string_view text);

// Frames the host sends to a page, in one ordered stream.
// {"t":"r","id":<id>,"ok":true,"v":<value>} or {"t":"r","id":<id>,"ok":false,"e":<text>}
std::string answer_frame(std::uint64_t id, const Answer& answer);
// {"t":"e","n":<event>,"p":<payload>}
std::string event_frame(const std::string& event, const std::string& payload_json);

} // namespace moxtail::bridge
