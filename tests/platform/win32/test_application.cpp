/*
 * Creates the process's QApplication on the first call only; later calls return at once, so their
 * screens argument is ignored and the first caller's platform setup holds for the whole test
 * binary.
 */
#include "test_application.h"

#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFile>

void ensureApplication(const char* screens) {
    if (QApplication::instance()) return;
    if (screens) {
        const QString path = QDir::temp().filePath(
            QStringLiteral("morph-screens-%1.json").arg(QCoreApplication::applicationPid()));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(screens);
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    } else if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Static because QApplication keeps argc and argv by reference, so they must outlive this
    // call.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}
