/*
 * Turns a call's argument object into typed ArgValues, one argument at a time, and builds the
 * rejection text when a value does not fit. decode_argument finds the key in the call body and
 * passes it to decode_value, which picks a reader by ArgType. Records go through read_record,
 * which reads each field with read_field and may recurse into nested records. Each failing layer
 * adds its own context in front, e.g. "invalid args `k` for command `c`: field `f`: invalid type:
 * sequence, expected a string".
 */
#include "commands/decode.h"

#include "bridge/protocol.h"

#include <limits>
#include <sstream>

namespace moxtail::commands {

namespace {

// Found strings are quoted in rejection texts; a data URL or a whole sprite sheet must not be.
constexpr std::size_t quoted_string_limit = 64;

Error invalid_type(const Json& value, const std::string& expected) {
    return fail("invalid type: " + describe_found(value) + ", expected " + expected);
}

// Example: 255 gives "a byte (0 to 255)", the 32-bit maximum gives "an unsigned 32-bit integer",
// and any other max gives the generic name.
std::string unsigned_name(std::uint64_t max) {
    if (max == 255)
        return "a byte (0 to 255)";
    if (max == std::numeric_limits<std::uint32_t>::max())
        return "an unsigned 32-bit integer";
    return "an unsigned integer";
}

template <class T> Result<Json> as_json(Result<T> read) {
    if (!read)
        return read.error();
    return Json(std::move(read.value()));
}

template <class T> Result<ArgValue> as_arg(Result<T> read) {
    if (!read)
        return read.error();
    return ArgValue(std::in_place_type<T>, std::move(read.value()));
}

// Absent and null both give an empty optional, so an optional argument sent as null decodes as if
// it were left out.
template <class T> Result<ArgValue> as_optional_arg(const Json* value, Result<T> (*reader)(const Json&)) {
    if (!value || value->is_null())
        return ArgValue(std::in_place_type<std::optional<T>>);
    auto read = reader(*value);
    if (!read)
        return read.error();
    return ArgValue(std::in_place_type<std::optional<T>>, std::move(read.value()));
}

Result<std::uint64_t> read_u64(const Json& value) {
    return read_unsigned(value, std::numeric_limits<std::uint64_t>::max());
}

Result<std::vector<std::uint8_t>> read_byte_list(const Json& value) {
    if (value.is_binary()) // a long byte list that crossed the bridge as Base64
        return std::vector<std::uint8_t>(value.get_binary().begin(), value.get_binary().end());
    if (!value.is_array())
        return invalid_type(value, "a sequence of bytes");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const auto& element : value) {
        // The first element that is not an integer from 0 to 255 ends the read, and its text
        // carries no element index. For example, [1, 256] fails with "invalid value: integer
        // `256`, expected a byte (0 to 255)".
        auto byte = read_unsigned(element, 255);
        if (!byte)
            return byte.error();
        bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
    return bytes;
}

Result<std::vector<Json>> read_record_list(const Json& value, const RecordSpec& spec) {
    if (!value.is_array())
        return invalid_type(value, "a sequence of struct " + spec.name);
    std::vector<Json> records;
    records.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto record = read_record(value[i], spec);
        if (!record)
            return fail("element " + std::to_string(i) + ": " + record.error_text());
        records.push_back(std::move(record.value()));
    }
    return records;
}

Result<Json> read_field_value(const Json& value, const RecordField& field) {
    switch (field.type) {
    case FieldType::text:
        return as_json(read_text(value));
    case FieldType::boolean:
        return as_json(read_boolean(value));
    case FieldType::number:
        return as_json(read_number(value));
    case FieldType::unsigned_integer:
        return as_json(read_unsigned(value, field.max));
    case FieldType::enumerated:
        return as_json(read_member(value, *field.members));
    case FieldType::record:
        return read_record(value, *field.record);
    // A list field only has to be an array; its elements are kept without being read.
    case FieldType::list:
        if (!value.is_array())
            return invalid_type(value, "a sequence");
        return value;
    }
    return fail("unsupported field type");
}

// Reads one field into out; value is null when the field is absent.
Result<void> read_field(const Json* value, const RecordField& field, Json& out) {
    // Null counts as absent only for optional fields. For required and defaulted fields it goes on
    // to the type check, so a required text field sent as null fails with "invalid type: unit
    // value, expected a string".
    bool absent = !value || (value->is_null() && field.presence == Presence::optional);
    if (absent) {
        if (field.presence == Presence::required)
            return fail("missing field `" + field.name + "`");
        // An absent optional field writes nothing, so the decoded object lacks the key rather than
        // holding null.
        if (field.presence == Presence::defaulted)
            out[field.name] = field.fallback;
        return success();
    }
    auto read = read_field_value(*value, field);
    if (!read)
        return fail("field `" + field.name + "`: " + read.error_text());
    out[field.name] = std::move(read.value());
    return success();
}

Result<ArgValue> decode_value(const Json* value, const Argument& argument, const std::string& command) {
    // A byte value stands for the JSON list of numbers it crossed the bridge as.
    Json plain;
    // A byte_list argument takes a binary value as is. Any other type sees the array of numbers it
    // stood for, so record and any_json arguments never receive binary values.
    if (value && value->is_binary() && argument.type != ArgType::byte_list) {
        plain = bridge::plain_json(*value);
        value = &plain;
    }
    bool optional = argument.type == ArgType::optional_text || argument.type == ArgType::optional_unsigned;
    // Only the two optional types may be absent. Every other missing key fails here, before the
    // switch dereferences value.
    if (!value && !optional)
        return fail("command " + command + " missing required key " + argument.key);
    switch (argument.type) {
    case ArgType::text:
        return as_arg(read_text(*value));
    case ArgType::boolean:
        return as_arg(read_boolean(*value));
    case ArgType::number:
        return as_arg(read_number(*value));
    case ArgType::optional_text:
        return as_optional_arg(value, &read_text);
    case ArgType::optional_unsigned:
        return as_optional_arg(value, &read_u64);
    case ArgType::byte_list:
        return as_arg(read_byte_list(*value));
    case ArgType::record_list:
        return as_arg(read_record_list(*value, *argument.record));
    case ArgType::record:
        return as_arg(read_record(*value, *argument.record));
    case ArgType::enumerated:
        return as_arg(read_member(*value, *argument.members));
    case ArgType::any_json:
        return ArgValue(std::in_place_type<Json>, *value);
    }
    return fail("unsupported argument type");
}

} // namespace

// Example: null gives "unit value", 3 gives "integer `3`", and 2.5 gives "floating point `2.5`".
std::string describe_found(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "unit value";
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    case Json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case Json::value_t::string: {
        const auto& text = value.get_ref<const std::string&>();
        // Longer strings are cut to their first 64 bytes and end with "...", so a huge value never
        // floods the message.
        if (text.size() <= quoted_string_limit)
            return "string " + dump_compact(value);
        return "string " + dump_compact(Json(text.substr(0, quoted_string_limit))) + "...";
    }
    default:
        return "binary value";
    }
}

Result<std::string> read_text(const Json& value) {
    if (!value.is_string())
        return invalid_type(value, "a string");
    return value.get<std::string>();
}

Result<bool> read_boolean(const Json& value) {
    if (!value.is_boolean())
        return invalid_type(value, "a boolean");
    return value.get<bool>();
}

Result<double> read_number(const Json& value) {
    if (!value.is_number())
        return invalid_type(value, "a number");
    return value.get<double>();
}

Result<std::uint64_t> read_unsigned(const Json& value, std::uint64_t max) {
    // A negative integer is a wrong value, not a wrong type, while a float such as 2.0 is a wrong
    // type even though it is whole. With max 255, both -1 and 300 give "invalid value: integer …",
    // and 2.5 gives "invalid type: floating point `2.5`, …".
    if (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() < 0)
        return fail("invalid value: " + describe_found(value) + ", expected " + unsigned_name(max));
    if (!value.is_number_integer())
        return invalid_type(value, unsigned_name(max));
    auto number = value.get<std::uint64_t>();
    if (number > max)
        return fail("invalid value: " + describe_found(value) + ", expected " + unsigned_name(max));
    return number;
}

Result<std::string> read_member(const Json& value, const std::vector<std::string>& members) {
    if (!value.is_string())
        return invalid_type(value, "a string");
    const auto& text = value.get_ref<const std::string&>();
    // Matching is exact and case-sensitive. With members a and b, the value c fails with "unknown
    // variant `c`, expected one of `a`, `b`".
    for (const auto& member : members)
        if (member == text)
            return text;
    std::string expected;
    for (const auto& member : members)
        expected += (expected.empty() ? "`" : ", `") + member + "`";
    std::string shown = text.size() <= quoted_string_limit ? text : text.substr(0, quoted_string_limit) + "...";
    return fail("unknown variant `" + shown + "`, expected one of " + expected);
}

Result<Json> read_record(const Json& value, const RecordSpec& spec) {
    // A custom read replaces every check below, including the object-or-array test.
    if (spec.read)
        return spec.read(value);
    if (!value.is_object() && !value.is_array())
        return invalid_type(value, "struct " + spec.name);
    // Arrays give fields by position and may be shorter than the field list. Trailing fields they
    // leave out are treated as absent, so required ones still fail. Objects ignore keys that name
    // no field.
    if (value.is_array() && value.size() > spec.fields.size())
        return fail("invalid length " + std::to_string(value.size()) + ", expected struct " + spec.name +
                    " with at most " + std::to_string(spec.fields.size()) + " elements");
    // The result is always an object keyed by field name, whichever form the input had.
    Json out = Json::object();
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
        const auto& field = spec.fields[i];
        const Json* found = nullptr;
        if (value.is_object()) {
            auto it = value.find(field.name);
            found = it == value.end() ? nullptr : &*it;
        } else if (i < value.size()) {
            found = &value[i];
        }
        auto read = read_field(found, field, out);
        if (!read)
            return read.error();
    }
    return out;
}

Result<ArgValue> decode_argument(const bridge::CommandCall& call, const Argument& argument) {
    auto reject = [&](const std::string& reason) {
        return fail("invalid args `" + argument.key + "` for command `" + call.name + "`: " + reason);
    };
    if (call.raw_body)
        return reject("expected a JSON value for key `" + argument.key + "`, but the call carried a bytes payload");
    const Json* value = nullptr;
    // A body that is not an object leaves every key absent, so required arguments fail with the
    // missing-key text.
    if (call.body.is_object()) {
        auto it = call.body.find(argument.key);
        if (it != call.body.end())
            value = &*it;
    }
    auto decoded = decode_value(value, argument, call.name);
    if (!decoded)
        return reject(decoded.error_text());
    return decoded;
}

// This must agree with ArgValue's alternative order: text and enumerated share std::string at 0,
// and record and any_json share Json at 7. The returned variant size marks an enumerator with no
// alternative.
std::size_t value_index(ArgType type) {
    switch (type) {
    case ArgType::text:
    case ArgType::enumerated:
        return 0;
    case ArgType::boolean:
        return 1;
    case ArgType::number:
        return 2;
    case ArgType::optional_text:
        return 3;
    case ArgType::optional_unsigned:
        return 4;
    case ArgType::byte_list:
        return 5;
    case ArgType::record_list:
        return 6;
    case ArgType::record:
    case ArgType::any_json:
        return 7;
    }
    return std::variant_size_v<ArgValue>;
}

} // namespace moxtail::commands
