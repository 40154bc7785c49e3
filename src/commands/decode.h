#pragma once

#include "bridge/call.h"
#include "commands/command.h"

#include <cstdint>
#include <string>
#include <vector>

namespace moxtail::commands {

// Decodes one keyed argument from the call's body. Keys are matched exactly; other keys are ignored. A body
// that is not an object has every key absent.
// Thread: any. Failure: "invalid args `<key>` for command `<name>`: <reason>", the reason being
// "command <name> missing required key <key>", "expected a JSON value for key `<key>`, but the call carried a
// bytes payload", or what was found and what was expected ("invalid type: string \"0.5\", expected a number").
Result<ArgValue> decode_argument(const bridge::CommandCall& call, const Argument& argument);

// The readers below answer the bare reason on failure; decode_argument and the record reader build on them.
// Thread: any.
Result<std::string> read_text(const Json& value);
Result<bool> read_boolean(const Json& value);
Result<double> read_number(const Json& value);
// Whole numbers from 0 to max; fractions, negative numbers and other types fail.
Result<std::uint64_t> read_unsigned(const Json& value, std::uint64_t max);
// A string equal to one of members (exactly, letter case included).
Result<std::string> read_member(const Json& value, const std::vector<std::string>& members);
// An object by field names or an array in field order; an owner's own reader when the spec has one.
Result<Json> read_record(const Json& value, const RecordSpec& spec);

// What a reason says was found: "unit value", "sequence", "map", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"abc\"" (long strings are cut).
std::string describe_found(const Json& value);

} // namespace moxtail::commands
