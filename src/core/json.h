#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace moxtail {

// Declared records (answers, views, stored files) keep their field order.
using OrderedJson = nlohmann::ordered_json;
// Messages built member by member for a peer: keys in byte order.
using Json = nlohmann::json;

// Compact JSON that never throws on invalid UTF-8 (replaced by U+FFFD).
inline std::string dump_compact(const OrderedJson& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
inline std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace moxtail
