#pragma once

#include "bridge/call.h"
#include "commands/command_table.h"
#include "core/app.h"

namespace moxtail::commands {

// Finds the call's command by its exact name and answers the call exactly once: sync commands before this
// returns, task commands from a task of app.spawn_task (the call is moved into it). Arguments are decoded in
// the declared order and the first failure is the answer; the body does not run then. A row whose owner is not
// built answers "<name> is not available yet"; an exception escaping a body answers "<name> failed: <what>".
// Returns false, leaving the call untouched, for a name that is not in the table: the host answers it with
// bridge::command_not_found_text.
// Thread: event loop (the host's command dispatch).
bool dispatch_command(const App& app, bridge::CommandCall& call);
// The same over another table (which must outlive the tasks it starts).
bool dispatch_command(const App& app, const CommandTable& table, bridge::CommandCall& call);

// Decodes the call's arguments and runs the command's body. Thread: any.
Result<OrderedJson> run_command(const App& app, const Command& command, const bridge::CommandCall& call);

// Answers the call: a value as compact JSON in its declared field order (a non-finite number as null), an
// error as its text. Failure of the serializer: the call is rejected with its message. Thread: any.
void answer_call(bridge::CommandCall& call, const Result<OrderedJson>& result);

} // namespace moxtail::commands
