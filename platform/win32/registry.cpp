// The one registry value the program reads: the app theme of the desktop.
#include <cstring>

#include <QString>

#include "win32/colour_scheme.h"
#include "win32/window_system.h"

LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, LPDWORD type, PVOID data,
                     LPDWORD dataSize) {
    // A buffer with no size to check it against is refused before anything else.
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    // Key and value names compare without regard to case, as on Windows.
    const bool personalize =
        key == HKEY_CURRENT_USER &&
        win32::toQString(subKey).compare(
            QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            Qt::CaseInsensitive) == 0 &&
        win32::toQString(value).compare(QStringLiteral("AppsUseLightTheme"), Qt::CaseInsensitive) == 0;
    if (!personalize) return ERROR_FILE_NOT_FOUND;
    // The caller must accept a DWORD among the types in flags; a request for any other type of
    // this value fails.
    if (!(flags & RRF_RT_REG_DWORD)) return ERROR_UNSUPPORTED_TYPE;
    const std::optional<DWORD> current = win32::appsUseLightTheme();
    // When the desktop gives no theme, the value reads as one that does not exist.
    if (!current) return ERROR_FILE_NOT_FOUND;
    if (type) *type = REG_DWORD;
    const DWORD result = *current;
    // With no buffer the call only tells the size: four bytes.
    if (!data) {
        if (dataSize) *dataSize = sizeof(DWORD);
        return ERROR_SUCCESS;
    }
    // A buffer under four bytes gets nothing written but learns the size it needs.
    if (*dataSize < sizeof(DWORD)) {
        *dataSize = sizeof(DWORD);
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, &result, sizeof(DWORD));
    *dataSize = sizeof(DWORD);
    return ERROR_SUCCESS;
}
