// Opening addresses with the desktop's handler.
#include <QDesktopServices>
#include <QUrl>

#include "win32/window_system.h"

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
    auto result = [](ULONG_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    const QString verb = win32::toQString(operation);
    if (!verb.isEmpty() && verb != QLatin1String("open")) return result(SE_ERR_NOASSOC);
    const QString address = win32::toQString(file);
    if (address.isEmpty()) return result(ERROR_FILE_NOT_FOUND);
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().size() < 2)  // "C:\..." is a path, not a scheme
        url = QUrl::fromLocalFile(address);
    // QDesktopServices reports whether a handler (a registered one, or the desktop's) took the address.
    return result(QDesktopServices::openUrl(url) ? 42 : SE_ERR_NOASSOC);
}
