/*
 * Converts between UTF-8 bytes and UTF-16 code units, each unit held in a char32_t. Both
 * directions decode to a code point and re-encode it with the two append helpers; the UTF-16 side
 * checks surrogate pairs, and the UTF-8 side checks the lead byte, the continuation bytes,
 * overlong forms and the range. Invalid input either fails the whole call or becomes U+FFFD, as
 * the caller chooses. Output is appended to the string the caller passes.
 */
#include "win32/utf_codec.h"

namespace win32 {
namespace {

// Encodes one code point in one to four bytes, six bits in each continuation byte: U+00E9 gives C3
// A9.
void appendUtf8(char32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out.push_back(char(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(char(0xC0 | (codePoint >> 6)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(char(0xE0 | (codePoint >> 12)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (codePoint >> 18)));
        out.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(char(0x80 | (codePoint & 0x3F)));
    }
}

// A code point above 0xFFFF becomes a pair: U+1F600 less 0x10000 is 0xF600, which gives D83D then
// DE00.
void appendUtf16(char32_t codePoint, std::u32string& out) {
    if (codePoint < 0x10000) {
        out.push_back(codePoint);
    } else {
        codePoint -= 0x10000;
        out.push_back(0xD800 + (codePoint >> 10));
        out.push_back(0xDC00 + (codePoint & 0x3FF));
    }
}

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

bool utf16ToUtf8(std::u32string_view units, bool strict, std::string& out) {
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        // A high surrogate counts only when a low one follows it; the two are consumed together.
        if (isHighSurrogate(unit) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit) || unit > 0xFFFF) {
            // A lone surrogate of either kind, or a value above 0xFFFF, fails here in strict mode.
            if (strict) return false;
            appendUtf8(0xFFFD, out);
        } else {
            appendUtf8(unit, out);
        }
    }
    return true;
}

bool utf8ToUtf16(std::string_view bytes, Utf8Mode mode, std::u32string& out) {
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = bytes[i];
        int length = 0;
        char32_t codePoint = 0;
        char32_t minimum = 0;
        // C0 and C1 could only encode ASCII in two bytes, and F5 and above start values past
        // U+10FFFF, so such bytes leave length at 0 and are invalid.
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        }
        // A sequence cut off by the end of the input is invalid.
        bool valid = length > 0 && i + length <= bytes.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = bytes[i + k];
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The minimum catches overlong three- and four-byte forms, such as E0 80 80 for U+0000.
        valid = valid && codePoint >= minimum && codePoint <= 0x10FFFF;
        const bool surrogate = valid && codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (valid && (!surrogate || mode == Utf8Mode::KeepSurrogates)) {
            appendUtf16(codePoint, out);
            i += length;
            continue;
        }
        if (mode == Utf8Mode::Strict) return false;
        out.push_back(0xFFFD);
        // One replacement for the lead byte and the continuation bytes that belong to it.
        size_t skip = 1;
        // With E2 82 followed by A, the third byte is no continuation, so one U+FFFD stands for E2
        // 82 and decoding resumes at A; an invalid lead byte is skipped alone.
        while (int(skip) < length && i + skip < bytes.size() &&
               (static_cast<unsigned char>(bytes[i + skip]) & 0xC0) == 0x80)
            ++skip;
        i += skip;
    }
    return true;
}

}  // namespace win32
