#include "SaslPrep.h"

#include <unicode/uchar.h>
#include <unicode/usprep.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace SaslPrep {

namespace {

std::u16string ToUtf16(const std::string& utf8, UErrorCode& status)
{
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, utf8.data(), int32_t(utf8.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    status = U_ZERO_ERROR;
    std::u16string text(size_t(length), u'\0');
    u_strFromUTF8(text.data(), length, nullptr, utf8.data(), int32_t(utf8.size()), &status);
    return text;
}

std::string ToUtf8(const std::u16string& text, UErrorCode& status)
{
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.data(), int32_t(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    status = U_ZERO_ERROR;
    std::string utf8(size_t(length), '\0');
    u_strToUTF8(utf8.data(), length, nullptr, text.data(), int32_t(text.size()), &status);
    return utf8;
}

Problem ProblemOf(UErrorCode status)
{
    switch (status) {
    case U_STRINGPREP_UNASSIGNED_ERROR:
        return Problem::Unassigned;
    case U_STRINGPREP_CHECK_BIDI_ERROR:
        return Problem::MixedDirections;
    case U_INVALID_CHAR_FOUND:
    case U_ILLEGAL_CHAR_FOUND:
        return Problem::NotUtf8;
    default:
        return Problem::Prohibited;
    }
}

} // namespace

Prepared Prepare(const std::string& utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string typed = ToUtf16(utf8, status);
    if (U_FAILURE(status))
        return {{}, Problem::NotUtf8};
    if (typed.empty())
        return {};
    icu::LocalUStringPrepProfilePointer profile(usprep_openByType(USPREP_RFC4013_SASLPREP, &status));
    if (U_FAILURE(status))
        return {{}, Problem::Prohibited}; // no profile data: nothing can be judged sound
    // NFKC may lengthen a string; three times is ample, and the call says so if not.
    std::u16string prepared(typed.size() * 3 + 16, u'\0');
    const int32_t length =
        usprep_prepare(profile.getAlias(), typed.data(), int32_t(typed.size()), prepared.data(),
                       int32_t(prepared.size()), USPREP_DEFAULT, nullptr, &status);
    if (U_FAILURE(status))
        return {{}, ProblemOf(status)};
    prepared.resize(size_t(length));
    std::string result = ToUtf8(prepared, status);
    if (U_FAILURE(status))
        return {{}, Problem::NotUtf8};
    return {result, Problem::None};
}

bool HasEmoji(const std::string& utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = int32_t(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // Digits and # are emoji too, by a selector after them; by themselves they are text.
        if (c == 0xFE0F || u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) ||
            (u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC) && c > 0xFF))
            return true;
    }
    return false;
}

} // namespace SaslPrep
