// The program's entry: the QApplication first, then the Win32 entry point.
#include <QApplication>

#include "win32/windows.h"

int main(int argc, char** argv) {
    win32::setCommandLineArguments(argc, argv);
    // Qt reads options of its own (-qwindowgeometry, -qwindowtitle, -platform, ...) from the
    // arguments it is given and acts on them: it gets the program's name alone. Every argument reaches
    // the application module through GetCommandLineW.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    // Only WM_QUIT ends the program, as on Windows.
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = wWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWDEFAULT);
    // Windows destroyed late are deleted before the application goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
