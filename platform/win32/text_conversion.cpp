// WideCharToMultiByte and MultiByteToWideChar for CP_UTF8.
#include <cstring>
#include <string>

#include "win32/utf_codec.h"
#include "win32/windows.h"

namespace {

// Gives the span to convert: a length of -1 means the text ends at its first null, which is
// counted too, so "ab" becomes three units and the output also ends in a null; 0 and lengths below
// -1 are refused.
template <typename Char>
bool sourceView(const Char* source, int sourceLength, std::basic_string_view<Char>& view) {
    if (!source || sourceLength == 0 || sourceLength < -1) return false;
    if (sourceLength == -1) {
        size_t length = 0;
        while (source[length]) ++length;
        view = std::basic_string_view<Char>(source, length + 1);  // the terminator is converted too
    } else {
        view = std::basic_string_view<Char>(source, size_t(sourceLength));
    }
    return true;
}

// Copies the result out as the two functions do: size only, too small, or the units.
template <typename Out, typename Target>
int deliver(const Out& converted, Target* target, int targetSize) {
    // The count must fit in the int that both functions return.
    if (converted.size() > size_t(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = int(converted.size());
    // A size of zero asks only how many units the result needs, and nothing is written.
    if (targetSize == 0) return needed;
    if (targetSize < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Each unit is cast to the target's character type: bytes for UTF-8, and the UTF-16 units held
    // in char32_t for the wide side.
    for (int i = 0; i < needed; ++i) target[i] = Target(converted[i]);
    return needed;
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int sourceLength, LPSTR target,
                        int targetSize, LPCCH defaultChar, LPBOOL usedDefaultChar) {
    std::wstring_view view;
    // Only UTF-8 with no flag but WC_ERR_INVALID_CHARS is handled; both default-character
    // arguments must be null.
    if (codePage != CP_UTF8 || (flags & ~DWORD(WC_ERR_INVALID_CHARS)) || defaultChar || usedDefaultChar ||
        !sourceView(source, sourceLength, view) || targetSize < 0 || (targetSize > 0 && !target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Each wide unit is widened to char32_t, so a unit above 0xFFFF reaches the codec, which
    // treats it as invalid.
    std::u32string units(view.begin(), view.end());
    std::string converted;
    if (!win32::utf16ToUtf8(units, flags & WC_ERR_INVALID_CHARS, converted)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return deliver(converted, target, targetSize);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH source, int sourceLength, LPWSTR target,
                        int targetSize) {
    std::string_view view;
    if (codePage != CP_UTF8 || (flags & ~DWORD(MB_ERR_INVALID_CHARS)) ||
        !sourceView(source, sourceLength, view) || targetSize < 0 || (targetSize > 0 && !target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u32string converted;
    // Without MB_ERR_INVALID_CHARS each bad sequence becomes U+FFFD instead of failing the call.
    const auto mode = (flags & MB_ERR_INVALID_CHARS) ? win32::Utf8Mode::Strict : win32::Utf8Mode::Replace;
    if (!win32::utf8ToUtf16(view, mode, converted)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return deliver(converted, target, targetSize);
}
