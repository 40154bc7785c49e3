#pragma once

#include "core/json.h"

#include <functional>
#include <memory>
#include <string>

namespace moxtail::bridge {

// The outcome a page's pending promise receives: a JSON text that resolves it, or an error text that
// rejects it.
struct Answer {
    bool ok = true;
    std::string text;

    static Answer value(std::string json_text) { return {true, std::move(json_text)}; }
    static Answer error(std::string error_text) { return {false, std::move(error_text)}; }
};

// One page call as the host hands it to the command handler.
struct CommandCall {
    std::string name;
    Json body = Json::object(); // the argument object; keys are camelCase argument names
    bool raw_body = false;      // a bytes payload instead of JSON (no page sends one)
    std::string window;         // label of the calling window
    // Thread: any. Delivers the answer to the page; at most once (later calls do nothing).
    std::function<void(Answer)> responder;

    void answer(Answer outcome) {
        if (auto respond = std::exchange(responder, nullptr))
            respond(std::move(outcome));
    }
};

// The host's own text for a name that no handler knows.
std::string command_not_found_text(const std::string& name);

} // namespace moxtail::bridge
