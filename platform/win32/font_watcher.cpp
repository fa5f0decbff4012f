#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTimer>

#include "win32/window_system.h"

namespace win32 {

void watchFonts() {
    static bool started = false;
    if (started || !QCoreApplication::instance()) return;
    started = true;
    // Font folders, and fontconfig's caches, which fc-cache rewrites whenever fonts are installed or
    // removed (also in sub-folders that are not watched here). inotify: no polling.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts")
            << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                   QStringLiteral("/fontconfig")
            << QStringLiteral("/var/cache/fontconfig");
    auto* watcher = new QFileSystemWatcher(QCoreApplication::instance());
    for (const QString& folder : folders) {
        if (QDir(folder).exists() && !watcher->directories().contains(folder)) watcher->addPath(folder);
    }
    // One message for a burst of changes (an installation touches many files).
    auto* settle = new QTimer(watcher);
    settle->setSingleShot(true);
    settle->setInterval(300);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, settle, qOverload<>(&QTimer::start));
    QObject::connect(settle, &QTimer::timeout, [] { broadcast(WM_FONTCHANGE, 0, 0); });
}

}  // namespace win32
