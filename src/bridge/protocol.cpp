#include "bridge/protocol.h"

namespace moxtail::bridge {

std::string command_not_found_text(const std::string& name) { return "command " + name + " not found"; }

Result<CallFrame> parse_call_frame(std::string_view text) {
    Json frame;
    try {
        frame = Json::parse(text.begin(), text.end());
    } catch (const std::exception& error) {
        return fail(std::string("invalid bridge call: ") + error.what());
    }
    if (!frame.is_object())
        return fail("invalid bridge call: not an object");
    auto id = frame.find("id");
    auto cmd = frame.find("cmd");
    if (id == frame.end() || !id->is_number_unsigned())
        return fail("invalid bridge call: missing id");
    if (cmd == frame.end() || !cmd->is_string())
        return fail("invalid bridge call: missing cmd");
    CallFrame call;
    call.id = id->get<std::uint64_t>();
    call.cmd = cmd->get<std::string>();
    if (auto args = frame.find("args"); args != frame.end())
        call.args = std::move(*args);
    return call;
}

std::string answer_frame(std::uint64_t id, const Answer& answer) {
    std::string frame = R"({"t":"r","id":)" + std::to_string(id);
    if (answer.ok) {
        frame += R"(,"ok":true,"v":)";
        frame += answer.text.empty() ? "null" : answer.text;
    } else {
        frame += R"(,"ok":false,"e":)";
        frame += dump_compact(Json(answer.text));
    }
    frame += '}';
    return frame;
}

std::string event_frame(const std::string& event, const std::string& payload_json) {
    std::string frame = R"({"t":"e","n":)" + dump_compact(Json(event)) + R"(,"p":)";
    frame += payload_json.empty() ? "null" : payload_json;
    frame += '}';
    return frame;
}

} // namespace moxtail::bridge
