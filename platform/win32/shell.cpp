// Opening addresses with the desktop's handler.
#include <QProcess>
#include <QUrl>

#include "win32/window_system.h"

namespace {

// xdg-open exits 0 when it has handed the address over and 1 to 4 when it could not; with some
// desktops it runs the handler in the foreground. Still running after this long, the handler has it.
constexpr int kHandOverMs = 3000;

// Synchronous, as ShellExecuteW is: the calling thread waits until xdg-open has answered. What
// xdg-open and the handler it starts write goes nowhere: the shell writes nothing on the caller's
// console.
bool openWithDesktopHandler(const QUrl& url) {
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(kHandOverMs)) {
        // The handler runs on; the process object goes when it ends (destroying it would kill it).
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool taken = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return taken;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
    auto result = [](ULONG_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
    const QString verb = win32::toQString(operation);
    if (!verb.isEmpty() && verb != QLatin1String("open")) return result(SE_ERR_NOASSOC);
    const QString address = win32::toQString(file);
    if (address.isEmpty()) return result(ERROR_FILE_NOT_FOUND);
    // The shell takes the text as it is: what a strict parse would refuse (a space) is escaped.
    QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().size() < 2)  // "C:\..." is a path, not a scheme
        url = QUrl::fromLocalFile(address);
    // Above 32 only when a handler took the address.
    return result(openWithDesktopHandler(url) ? 42 : SE_ERR_NOASSOC);
}
