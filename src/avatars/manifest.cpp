/*
 * Parses an avatar pack manifest into a PetManifest with nlohmann's JSON reader, using fixed
 * message wording (invalid type, missing field, duplicate field, invalid length). The text is
 * parsed once, with a callback that refuses repeated top-level keys. An object is then read by
 * field name, or a four-element array by position. Both routes go through from_values, so the type
 * rules and messages are the same.
 */
#include "avatars/manifest.h"

#include "core/json.h"

#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace moxtail::avatars {

namespace {

// A separate exception type lets the duplicate-key message pass through unchanged instead of being
// trimmed like parse errors.
struct DuplicateKey : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Scalars show their value in the message, e.g. 5 gives "integer `5`" and true gives "boolean
// `true`".
std::string type_name(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
        // dump() adds the quotes and escapes, so "x" appears as string "x".
        return "string " + value.dump();
    case Json::value_t::array:
        return "sequence";
    // Objects, and any other kind the reader produces, are described as "map".
    default:
        return "map";
    }
}

Error wrong_type(const Json& value, std::string_view expected) {
    return fail("invalid type: " + type_name(value) + ", expected " + std::string(expected));
}

Result<std::string> text_of(const Json& value) {
    if (!value.is_string())
        return wrong_type(value, "a string");
    return value.get<std::string>();
}

Result<std::optional<std::string>> optional_text_of(const Json& value) {
    // An explicit null is treated the same as an absent field.
    if (value.is_null())
        return std::optional<std::string>();
    auto text = text_of(value);
    if (!text)
        return text.error();
    return std::optional<std::string>(*text);
}

Result<PetManifest> from_values(const Json* id, const Json* name, const Json* description, const Json* sheet) {
    PetManifest manifest;
    // Missing fields are reported before wrong types: a pack with a numeric id and no
    // spritesheetPath reports the missing field.
    if (!id)
        return fail("missing field `id`");
    if (!sheet)
        return fail("missing field `spritesheetPath`");
    auto id_text = text_of(*id);
    if (!id_text)
        return id_text.error();
    manifest.id = *id_text;
    // Absent optional fields stay nullopt; present ones must be a string or null.
    if (name) {
        auto text = optional_text_of(*name);
        if (!text)
            return text.error();
        manifest.display_name = *text;
    }
    if (description) {
        auto text = optional_text_of(*description);
        if (!text)
            return text.error();
        manifest.description = *text;
    }
    auto sheet_text = text_of(*sheet);
    if (!sheet_text)
        return sheet_text.error();
    manifest.spritesheet_path = *sheet_text;
    return manifest;
}

// The pointer refers into object and is valid only while the parsed value lives.
const Json* member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// nlohmann keeps the last of two equal keys; the manifest refuses them, so the top-level keys are tracked.
Json parse_refusing_duplicates(std::string_view text) {
    std::vector<std::set<std::string>> keys_by_depth;
    // A new key set starts at each object start and is dropped at its end, so each nested object
    // has its own set, but only keys at depth 1 (the top-level object) are checked.
    Json::parser_callback_t callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start)
            keys_by_depth.emplace_back();
        else if (event == Json::parse_event_t::object_end)
            keys_by_depth.pop_back();
        else if (event == Json::parse_event_t::key && depth == 1 && !keys_by_depth.empty() &&
                 !keys_by_depth.back().insert(parsed.get<std::string>()).second)
            throw DuplicateKey("duplicate field `" + parsed.get<std::string>() + "`");
        // Returning true keeps every parsed value; the callback only watches.
        return true;
    };
    // The whole text must be one value; trailing non-space content makes the reader throw a parse
    // error.
    return Json::parse(text.begin(), text.end(), callback);
}

std::string parse_error_text(const Json::parse_error& error) {
    std::string text = error.what();
    // Drops everything up to the first "] ", i.e. the reader's bracketed exception id, and keeps
    // only the description.
    auto close = text.find("] ");
    return close == std::string::npos ? text : text.substr(close + 2);
}

} // namespace

Result<PetManifest> parse_pet_manifest(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A leading byte-order mark is refused before parsing and reported as a failure at the first
    // character.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        return fail("expected value at line 1 column 1");
    Json value;
    try {
        value = parse_refusing_duplicates(text);
    } catch (const DuplicateKey& error) {
        return fail(error.what());
    } catch (const Json::parse_error& error) {
        return fail(parse_error_text(error));
    } catch (const std::exception& error) {
        // Catches any other exception from the reader, such as a type error during key extraction.
        return fail(error.what());
    }
    if (value.is_object())
        return from_values(member(value, "id"), member(value, "displayName"), member(value, "description"),
                           member(value, "spritesheetPath"));
    if (value.is_array()) {
        // For example, a three-element array gives "invalid length 3, expected struct PetManifest
        // with 4 elements".
        if (value.size() != 4)
            return fail("invalid length " + std::to_string(value.size()) +
                        ", expected struct PetManifest with 4 elements");
        return from_values(&value[0], &value[1], &value[2], &value[3]);
    }
    // A top-level scalar such as 7 gives "invalid type: integer `7`, expected struct PetManifest".
    return wrong_type(value, "struct PetManifest");
}

} // namespace moxtail::avatars
