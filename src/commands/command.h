#pragma once

#include "core/app.h"
#include "core/json.h"
#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace moxtail::commands {

// The argument types a command may declare. Text and enumerated names decode to std::string, records and
// any JSON value to Json.
enum class ArgType {
    text,
    boolean,
    number,
    optional_text,
    optional_unsigned,
    byte_list,
    record_list,
    record,
    enumerated,
    any_json,
};

struct RecordSpec;

// One keyed argument: its camelCase key and type.
struct Argument {
    std::string key;
    ArgType type = ArgType::text;
    const RecordSpec* record = nullptr;                // record and record_list
    const std::vector<std::string>* members = nullptr; // enumerated
};

// Field types inside a record.
enum class FieldType { text, boolean, number, unsigned_integer, enumerated, record, list };

// Absent optional fields are left out of the decoded object; null counts as absent for them. A defaulted
// field takes its fallback when absent, but null is a wrong type there.
enum class Presence { required, optional, defaulted };

struct RecordField {
    std::string name;
    FieldType type = FieldType::text;
    Presence presence = Presence::optional;
    Json fallback = nullptr;                                       // defaulted fields
    std::uint64_t max = std::numeric_limits<std::uint64_t>::max(); // unsigned_integer
    const std::vector<std::string>* members = nullptr;             // enumerated
    const RecordSpec* record = nullptr;                            // record
};

// A record read from a JSON object by field name, or from an array giving the fields in declaration order.
// An owner that needs its own rules sets read: it gets the raw value and returns the decoded object or the
// rejection detail.
struct RecordSpec {
    std::string name;
    std::vector<RecordField> fields;
    std::function<Result<Json>(const Json& value)> read;
};

// A decoded argument; the alternative follows the argument type (see value_index).
using ArgValue = std::variant<std::string, bool, double, std::optional<std::string>, std::optional<std::uint64_t>,
                              std::vector<std::uint8_t>, std::vector<Json>, Json>;

// The ArgValue alternative that an argument type decodes to.
std::size_t value_index(ArgType type);

// Runs a command's body with the decoded arguments (in declaration order).
using BodyRunner =
    std::function<Result<OrderedJson>(const App& app, const std::string& window, std::vector<ArgValue>& values)>;

struct Invoker {
    BodyRunner run;                       // empty: the owner is not built yet
    std::vector<std::size_t> value_kinds; // the body's ArgValue alternatives, checked against the row by a test
    bool takes_window = false;
};

enum class Kind {
    sync, // runs to completion inside the dispatch, on the event-loop thread
    task, // moved into a task; decodes and answers there
};

// One row of the command table.
struct Command {
    std::string name;
    std::vector<Argument> arguments; // decoding order
    Kind kind = Kind::sync;
    bool takes_window = false; // the body gets the calling window's label right after app
    Invoker invoker;
};

namespace detail {

template <class T, class... Alternatives> constexpr std::size_t index_in(std::variant<Alternatives...>*) {
    constexpr bool matches[] = {std::is_same_v<T, Alternatives>...};
    for (std::size_t i = 0; i < sizeof...(Alternatives); ++i)
        if (matches[i])
            return i;
    return sizeof...(Alternatives);
}

template <class P> constexpr std::size_t param_index() {
    constexpr std::size_t index = index_in<std::decay_t<P>>(static_cast<ArgValue*>(nullptr));
    static_assert(index < std::variant_size_v<ArgValue>, "a command body parameter has no argument type");
    return index;
}

} // namespace detail

// The invoker of a body that follows the signature convention: Result<OrderedJson>(const App&, args...).
template <class... P> Invoker body(Result<OrderedJson> (*function)(const App&, P...)) {
    Invoker invoker;
    invoker.value_kinds = {detail::param_index<P>()...};
    invoker.run = [function](const App& app, const std::string&, std::vector<ArgValue>& values) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return function(app, std::get<std::decay_t<P>>(values[I])...);
        }
        (std::index_sequence_for<P...>{});
    };
    return invoker;
}

// The same for a body that also takes the calling window: Result<OrderedJson>(const App&, const std::string&
// window, args...).
template <class... P> Invoker body_with_window(Result<OrderedJson> (*function)(const App&, const std::string&, P...)) {
    Invoker invoker;
    invoker.value_kinds = {detail::param_index<P>()...};
    invoker.takes_window = true;
    invoker.run = [function](const App& app, const std::string& window, std::vector<ArgValue>& values) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return function(app, window, std::get<std::decay_t<P>>(values[I])...);
        }
        (std::index_sequence_for<P...>{});
    };
    return invoker;
}

// A row whose owner is not built yet: its arguments are decoded, then it answers "<name> is not available yet".
inline Invoker not_built() {
    return {};
}

} // namespace moxtail::commands
