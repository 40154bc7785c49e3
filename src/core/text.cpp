/*
 * Validates UTF-8 and trims Unicode white space, both built on one decoder that returns the length
 * of a well-formed sequence or 0. Validation stops at the first 0. Trimming instead treats each
 * invalid byte as a one-byte character that is not white space and keeps it.
 */
#include "core/text.h"

#include <cstdint>

namespace moxtail {

namespace {

bool is_white_space(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Length of the UTF-8 sequence starting at text[i] (0 when invalid), its code point in cp.
std::size_t decode(std::string_view text, std::size_t i, std::uint32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    // The lead byte fixes the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4. A continuation byte, or a byte of 0xF8 or above, gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    // 0x7F >> length masks the payload bits of the lead byte; for a three-byte lead 0xE2 that is
    // 0xE2 & 0x0F = 0x2.
    cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // least rejects overlong forms: the two bytes C0 80 decode to 0, which is below 0x80, so they
    // fail.
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        std::size_t length = decode(text, i, cp);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen = false;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        std::size_t length = decode(text, i, cp);
        if (length == 0) {
            // An invalid byte advances the scan by one and counts as content, so it is never
            // trimmed away.
            length = 1;
            cp = 0xFFFD;
        }
        if (!is_white_space(cp)) {
            if (!seen)
                begin = i;
            seen = true;
            end = i + length;
        }
        i += length;
    }
    return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

} // namespace moxtail
