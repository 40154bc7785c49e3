/*
 * Turns config.yaml text into an AppConfig under strict rules. yaml-cpp parses the text into
 * nodes; the readers then walk the root mapping, the known sections and the keys of the shared key
 * table, writing each value into the field that table points at. Values start from
 * default_app_config, so absent keys keep their defaults and unknown keys or sections are ignored.
 * Scalars are checked against the YAML core schema by hand. A mismatch or duplicate throws a
 * ReadError holding the key and its place, which parse_config_yaml turns into a failed Result.
 */
#include "config/app_config.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace moxtail::config {

namespace {

// A read failure carried out of the nested readers.
struct ReadError {
    std::string message;
};

std::string place(const YAML::Mark& mark) {
    return "line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1);
}

// Every reader failure leaves through this throw, unwinding the nested visitors up to the catch in
// parse_config_yaml.
[[noreturn]] void refuse(const std::string& what, const YAML::Node& node) {
    throw ReadError{what + " at " + place(node.Mark())};
}

// Only untagged plain scalars pass; scalars carrying any other tag fail this test.
bool is_plain(const YAML::Node& node) {
    return node.Tag() == "?";
}
bool tagged(const YAML::Node& node, const char* type) {
    return node.Tag() == std::string("tag:yaml.org,2002:") + type;
}

// For bases 8 and 10 the digit must lie below '0' + base, so '8' is not an octal digit; base 16
// also takes a-f and A-F.
bool is_digit(char c, int base = 10) {
    if (base == 16)
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    return c >= '0' && c < char('0' + base);
}

// Advances i over digits of base; true when there was at least one.
bool digits(const std::string& text, std::size_t& i, int base = 10) {
    std::size_t start = i;
    while (i < text.size() && is_digit(text[i], base))
        ++i;
    return i > start;
}

// Gives 1 when the text starts with a sign and 0 otherwise, which is the index where the digits
// begin.
std::size_t after_sign(const std::string& text) {
    return !text.empty() && (text[0] == '-' || text[0] == '+');
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?, the decimal numbers of the YAML core schema.
bool is_decimal_number(const std::string& text) {
    // Examples: "5.", ".5", "-1e3" and "2.5E+7" pass; ".", "1e" and "1.2.3" fail.
    std::size_t i = after_sign(text);
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits(text, i))
            return false;
    } else {
        if (!digits(text, i))
            return false;
        if (i < text.size() && text[i] == '.') {
            ++i;
            digits(text, i);
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        i += i < text.size() && (text[i] == '-' || text[i] == '+');
        if (!digits(text, i))
            return false;
    }
    return i == text.size();
}

// [-+]?[0-9]+ | 0o[0-7]+ | 0x[0-9a-fA-F]+; base gets 10, 8 or 16 and start the index of the first digit.
bool is_integer(const std::string& text, int& base, std::size_t& start) {
    base = 10;
    start = after_sign(text);
    // The 0o and 0x prefixes are recognised only at the very start, so "-0x1" is not an integer.
    // "0x" alone is too short for a prefix and fails as decimal at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'o' || text[1] == 'x')) {
        base = text[1] == 'o' ? 8 : 16;
        start = 2;
    }
    std::size_t i = start;
    return digits(text, i, base) && i == text.size();
}

std::optional<double> special_float(const std::string& text) {
    static const std::set<std::string> inf{".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"};
    static const std::set<std::string> minus_inf{"-.inf", "-.Inf", "-.INF"};
    static const std::set<std::string> nan{".nan", ".NaN", ".NAN"};
    if (inf.count(text))
        return std::numeric_limits<double>::infinity();
    if (minus_inf.count(text))
        return -std::numeric_limits<double>::infinity();
    if (nan.count(text))
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

// An unsigned integer of the core schema (decimal, 0o, 0x), or nothing when out of range or not one.
std::optional<std::uint64_t> parse_unsigned(const std::string& text) {
    int base = 10;
    std::size_t start = 0;
    // A minus sign is refused even in "-0". A plus sign is skipped through the start index, since
    // from_chars takes no sign. A value above the uint64_t range makes from_chars fail and gives
    // nothing.
    if (!is_integer(text, base, start) || text[0] == '-')
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Order matters: the .inf and .nan words come first, then the decimal forms (which include plain
// integers such as "42"), and only then the 0o and 0x integers.
std::optional<double> parse_float(const std::string& text) {
    if (auto special = special_float(text))
        return special;
    if (is_decimal_number(text)) {
        // from_chars takes a leading '-' but not '+', so the plus is skipped.
        const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
        double value = 0;
        auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
        if (end == text.data() + text.size() && (ec == std::errc() || ec == std::errc::result_out_of_range))
            return value;
        return std::nullopt;
    }
    if (auto whole = parse_unsigned(text)) // the 0o and 0x forms
        return double(*whole);
    return std::nullopt;
}

std::string quoted_value(const YAML::Node& node) {
    return node.IsScalar() ? " \"" + node.Scalar() + "\"" : "";
}

// Besides plain scalars, scalars tagged !!float or !!int are accepted, so an integer tag still
// yields a double.
double read_float(const YAML::Node& node, const std::string& key) {
    if (node.IsScalar() && (is_plain(node) || tagged(node, "float") || tagged(node, "int")))
        if (auto value = parse_float(node.Scalar()))
            return *value;
    refuse(key + ": expected a number, found" + (node.IsScalar() ? quoted_value(node) : " no number"), node);
}

// max sets the range per caller: the version uses the 32-bit limit, table fields the 64-bit one.
std::uint64_t read_unsigned(const YAML::Node& node, const std::string& key, std::uint64_t max) {
    if (node.IsScalar() && (is_plain(node) || tagged(node, "int")))
        if (auto value = parse_unsigned(node.Scalar()); value && *value <= max)
            return *value;
    refuse(key + ": expected an integer from 0 to " + std::to_string(max) + ", found" +
               (node.IsScalar() ? quoted_value(node) : " no integer"),
           node);
}

// Only these three spellings of each word are booleans; YAML 1.1 words such as yes or on are
// refused.
bool read_bool(const YAML::Node& node, const std::string& key) {
    static const std::set<std::string> yes{"true", "True", "TRUE"};
    static const std::set<std::string> no{"false", "False", "FALSE"};
    if (node.IsScalar() && (is_plain(node) || tagged(node, "bool"))) {
        if (yes.count(node.Scalar()))
            return true;
        if (no.count(node.Scalar()))
            return false;
    }
    refuse(key + ": expected true or false, found" + (node.IsScalar() ? quoted_value(node) : " no boolean"), node);
}

// Any scalar is taken as text whatever its tag, so 5 is read as the text "5".
std::string read_text(const YAML::Node& node, const std::string& key) {
    if (node.IsScalar())
        return node.Scalar();
    refuse(key + ": expected a text", node);
}

// yaml-cpp gives "key:" and "key: null" the same Null node; only the text at the node's place tells them apart.
bool is_explicit_null(const YAML::Node& node, const std::string& text) {
    // Checks whether a null word starts at the node's offset and ends at a delimiter or at the end
    // of the text: "null # x" matches, "nullable" does not.
    std::size_t pos = static_cast<std::size_t>(node.Mark().pos);
    for (const char* word : {"~", "null", "Null", "NULL"}) {
        std::string w(word);
        if (text.compare(pos, w.size(), w) != 0)
            continue;
        std::size_t after = pos + w.size();
        if (after >= text.size() || std::string(" \t\r\n,]}#").find(text[after]) != std::string::npos)
            return true;
    }
    return false;
}

// Each key of a mapping with its value, refusing duplicates.
template <class Visit> void each_entry(const YAML::Node& map, const std::string& where, Visit visit) {
    // Non-scalar keys are skipped. A repeated key is refused with its section prefix, giving
    // "duplicate key <section>.<name> at line L, column C".
    std::set<std::string> seen;
    // Copies of the pair: GCC 12 takes yaml-cpp's iterator proxy (it->first) for a dangling temporary.
    for (const auto& entry : map) {
        const YAML::Node key = entry.first;
        const YAML::Node value = entry.second;
        if (!key.IsScalar())
            continue;
        if (!seen.insert(key.Scalar()).second)
            refuse("duplicate key " + where + key.Scalar(), key);
        visit(key.Scalar(), value);
    }
}

void read_leaf(const YAML::Node& node, const ConfigKey& key, AppConfig& config) {
    // The name section.name labels error messages. The variant from key.field picks the reader by
    // the field's type; any type other than double, uint64_t and bool is read as text.
    std::string name = std::string(key.section) + "." + key.name;
    std::visit(
        [&](auto* field) {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, double>)
                *field = read_float(node, name);
            else if constexpr (std::is_same_v<T, std::uint64_t>)
                *field = read_unsigned(node, name, std::numeric_limits<std::uint64_t>::max());
            else if constexpr (std::is_same_v<T, bool>)
                *field = read_bool(node, name);
            else
                *field = read_text(node, name);
        },
        key.field(config));
}

void read_section(const std::string& section, const YAML::Node& node, const std::string& text, AppConfig& config) {
    // A section written as "section:" with nothing under it keeps all its defaults. An explicit
    // "section: ~" is refused as not a mapping.
    if (node.IsNull() && !is_explicit_null(node, text))
        return;
    if (!node.IsMap())
        refuse(section + ": expected a mapping", node);
    each_entry(node, section + ".", [&](const std::string& name, const YAML::Node& value) {
        // The first table entry matching both section and name is read; a key with no entry is
        // ignored.
        for (const auto& key : config_keys())
            if (section == key.section && name == key.name)
                return read_leaf(value, key, config);
    });
}

AppConfig read_document(const YAML::Node& root, const std::string& text) {
    AppConfig config = default_app_config();
    if (!root.IsMap())
        refuse("the configuration is not a mapping", root);
    const auto& sections = config_sections();
    each_entry(root, "", [&](const std::string& name, const YAML::Node& value) {
        if (name == "version")
            config.version =
                static_cast<std::uint32_t>(read_unsigned(value, "version", std::numeric_limits<std::uint32_t>::max()));
        else if (std::find(sections.begin(), sections.end(), name) != sections.end())
            read_section(name, value, text, config);
    });
    return config;
}

} // namespace

Result<AppConfig> parse_config_yaml(const std::string& file_text) {
    // yaml-cpp skips a byte order mark but then counts its marks from after it; drop it first so that the marks
    // index this text.
    const std::string text = file_text.rfind("\xEF\xBB\xBF", 0) == 0 ? file_text.substr(3) : file_text;
    try {
        // LoadAll rather than Load, so a second document is seen and refused instead of silently
        // dropped.
        std::vector<YAML::Node> documents = YAML::LoadAll(text);
        if (documents.size() > 1)
            return fail("more than one document, the second at " + place(documents[1].Mark()));
        if (documents.empty())
            return default_app_config(); // an empty file or one of comments only
        return read_document(documents[0], text);
    } catch (const ReadError& error) {
        return fail(error.message);
    } catch (const YAML::Exception& error) {
        return fail(error.msg + " at " + place(error.mark));
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

} // namespace moxtail::config
