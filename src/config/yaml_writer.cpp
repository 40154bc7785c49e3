/*
 * Renders an AppConfig as the YAML that parse_config_yaml reads back: a version line, then each
 * section header with its keys indented two spaces, in the order of the shared key table. Floats,
 * integers and booleans are written in forms that both YAML 1.1 and 1.2 readers take for their
 * type. Text stays plain only when no reader could take it for another type or for structure;
 * otherwise it is double-quoted with escapes.
 */
#include "config/app_config.h"

#include "config/language.h"

#include <charconv>
#include <cmath>
#include <set>

namespace moxtail::config {

namespace {

std::string float_text(double value) {
    if (std::isnan(value))
        return ".nan";
    if (std::isinf(value))
        return value > 0 ? ".inf" : "-.inf";
    char buffer[64];
    // to_chars writes the shortest text that reads back to the same double. A mantissa without a
    // point gets ".0", so 1 becomes "1.0" and 1e+20 becomes "1.0e+20".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // YAML 1.1 readers (PyYAML) need a decimal point in every float, also before an exponent.
    std::size_t exponent = text.find('e');
    std::string mantissa = text.substr(0, exponent);
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    return exponent == std::string::npos ? mantissa : mantissa + text.substr(exponent);
}

// Plain scalars that a YAML 1.1 or 1.2 reader would take for something other than this text.
bool reads_as_other_type(const std::string& text) {
    static const std::set<std::string> words{
        "~",  "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE", "yes", "Yes", "YES", "no",
        "No", "NO",   "on",   "On",   "ON",   "off",  "Off",  "OFF",   "y",     "Y",     "n",   "N",   "=",   "<<"};
    if (words.count(text) > 0)
        return true;
    // Numbers of YAML 1.1 and 1.2 in all their forms (1_000, 1:20, .5, +1, 0x1F, .inf): quote whatever starts
    // like one.
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    return i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.');
}

bool needs_quotes(const std::string& text) {
    if (text.empty() || reads_as_other_type(text))
        return true;
    if (std::string(" \t").find(text.front()) != std::string::npos ||
        std::string(" \t").find(text.back()) != std::string::npos)
        return true;
    // A leading indicator character would start other YAML syntax, so "-x", "*ref" and "#note" are
    // quoted.
    if (std::string("-?:,[]{}#&*!|>'\"%@`").find(text.front()) != std::string::npos)
        return true;
    // ": " or " #" inside the text, or a trailing ':', would read as a mapping key or a comment.
    if (text.find(": ") != std::string::npos || text.find(" #") != std::string::npos || text.back() == ':')
        return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        // NEL, LS, PS and the BOM are line breaks or markers to YAML readers.
        if ((c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) ||
            (c == 0xE2 && text.compare(i, 3, "\xE2\x80\xA8") == 0) ||
            (c == 0xE2 && text.compare(i, 3, "\xE2\x80\xA9") == 0) ||
            (c == 0xEF && text.compare(i, 3, "\xEF\xBB\xBF") == 0))
            return true;
    }
    return false;
}

std::string double_quoted(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "\"";
    // Works byte by byte: multibyte UTF-8 other than the special sequences is copied unchanged.
    // Other control bytes become \xHH, so byte 0x01 is written as \x01.
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            out += "\\u0085"; // yaml-cpp 0.7 decodes "\\N" to a lone byte, not UTF-8
            ++i;
        } else if (c == 0xE2 && (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0)) {
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else if (c == 0xEF && text.compare(i, 3, "\xEF\xBB\xBF") == 0) {
            out += "\\uFEFF";
            i += 2;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string text_value(const std::string& text) {
    return needs_quotes(text) ? double_quoted(text) : text;
}

} // namespace

Result<std::string> config_to_yaml(const AppConfig& config) {
    std::string out = "version: " + std::to_string(config.version) + "\n";
    AppConfig& source = const_cast<AppConfig&>(config); // the key table hands out mutable fields; only read here
    std::string section;
    std::string failure;
    for (const auto& key : config_keys()) {
        // A header is written whenever the section changes, so config_keys must keep each
        // section's keys together. A section listed twice would produce a duplicate key, which the
        // reader refuses.
        if (section != key.section) {
            section = key.section;
            out += section + ":\n";
        }
        out += "  ";
        out += key.name;
        out += ": ";
        std::visit(
            [&](auto* field) {
                using T = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<T, double>)
                    out += float_text(*field);
                else if constexpr (std::is_same_v<T, std::uint64_t>)
                    out += std::to_string(*field);
                else if constexpr (std::is_same_v<T, bool>)
                    out += *field ? "true" : "false";
                else if (!is_valid_utf8(*field))
                    failure = std::string(key.section) + "." + key.name + " is not valid UTF-8";
                else
                    out += text_value(*field);
            },
            key.field(source));
        out += "\n";
    }
    if (!failure.empty())
        return fail("cannot write the configuration: " + failure);
    return out;
}

} // namespace moxtail::config
