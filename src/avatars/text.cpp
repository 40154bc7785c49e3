/*
 * Lower-cases UTF-8 text with ICU using the root locale, so the result does not depend on the
 * user's language. library.cpp uses it as the sort key for avatar names.
 */
#include "avatars/text.h"
#include "avatars/library.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace moxtail::avatars {

std::string lower_case(std::string_view text) {
    std::string lowered;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lowered);
    return lowered;
}

} // namespace moxtail::avatars
