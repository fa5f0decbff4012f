// The program's entry: the QApplication first, then the Win32 entry point.
#include <QApplication>

#include "win32/windows.h"

int main(int argc, char** argv) {
    win32::setCommandLineArguments(argc, argv);
    QApplication app(argc, argv);
    // Only WM_QUIT ends the program, as on Windows.
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWDEFAULT);
    // Windows destroyed late are deleted before the application goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
