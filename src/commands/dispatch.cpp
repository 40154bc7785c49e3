/*
 * Routes a host command call to its table row and answers it. dispatch_command looks up the name.
 * A sync row runs inline through run_command and answer_call. A task row has its call moved into a
 * shared pointer that a spawned task owns. run_command wraps decode_and_run so that any escaping
 * exception becomes a failed Result. answer_call then turns the Result into the call's single
 * answer.
 */
#include "commands/dispatch.h"

#include "commands/decode.h"

#include <exception>
#include <memory>

namespace moxtail::commands {

namespace {

// Decodes the declared arguments in order and returns the first failure, so the body never sees a
// partial list.
Result<OrderedJson> decode_and_run(const App& app, const Command& command, const bridge::CommandCall& call) {
    std::vector<ArgValue> values;
    values.reserve(command.arguments.size());
    for (const auto& argument : command.arguments) {
        auto value = decode_argument(call, argument);
        if (!value)
            return value.error();
        values.push_back(std::move(value.value()));
    }
    // The body is checked only after decoding, so a row without an invoker still reports a bad
    // argument before "not available yet".
    if (!command.invoker.run)
        return fail(command.name + " is not available yet");
    return command.invoker.run(app, call.window, values);
}

} // namespace

Result<OrderedJson> run_command(const App& app, const Command& command, const bridge::CommandCall& call) {
    try {
        return decode_and_run(app, command, call);
    } catch (const std::exception& error) {
        return fail(command.name + " failed: " + error.what());
    } catch (...) {
        return fail(command.name + " failed: unknown error");
    }
}

void answer_call(bridge::CommandCall& call, const Result<OrderedJson>& result) {
    if (!result) {
        call.answer(bridge::Answer::error(result.error_text()));
        return;
    }
    std::string text;
    try {
        // The serializer may throw; catching here still answers the call, using the exception's
        // message as the error.
        text = dump_compact(result.value());
    } catch (const std::exception& error) {
        call.answer(bridge::Answer::error(error.what()));
        return;
    }
    call.answer(bridge::Answer::value(std::move(text)));
}

bool dispatch_command(const App& app, const CommandTable& table, bridge::CommandCall& call) {
    const Command* command = table.find(call.name);
    if (!command)
        return false;
    if (command->kind == Kind::sync) {
        answer_call(call, run_command(app, *command, call));
        return true;
    }
    if (app.shutting_down()) {
        answer_call(call, fail(command->name + " cannot start: Moxtail is shutting down"));
        return true;
    }
    // std::function needs a copyable task, and the call owns a one-shot responder.
    auto moved = std::make_shared<bridge::CommandCall>(std::move(call));
    // Nulls the responder left in the caller's moved-from call, so that object cannot answer a
    // second time.
    call.responder = nullptr;
    // The task captures app by copy and the command by pointer into the table, so the table must
    // outlive the task.
    app.spawn_task([app, command, moved] { answer_call(*moved, run_command(app, *command, *moved)); });
    return true;
}

bool dispatch_command(const App& app, bridge::CommandCall& call) {
    return dispatch_command(app, command_table(), call);
}

} // namespace moxtail::commands
