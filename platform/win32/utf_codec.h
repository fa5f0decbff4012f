#pragma once

#include <string>
#include <string_view>

// UTF-8 <-> UTF-16 conversions behind WideCharToMultiByte, MultiByteToWideChar and the command line.
namespace win32 {

// Nothing (false) when `strict` and the units are not valid UTF-16; otherwise each invalid unit
// becomes U+FFFD. Units above 0xFFFF are invalid.
bool utf16ToUtf8(std::u32string_view units, bool strict, std::string& out);

enum class Utf8Mode {
    Strict,          // any invalid sequence fails
    Replace,         // each invalid sequence becomes U+FFFD
    KeepSurrogates,  // as Replace, but encoded surrogates (ED A0 80 .. ED BF BF) stay lone units
};
bool utf8ToUtf16(std::string_view bytes, Utf8Mode mode, std::u32string& out);

}  // namespace win32
