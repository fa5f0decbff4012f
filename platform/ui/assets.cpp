/*
 * Keeps one asset folder in a function-local static that setAssetsRoot writes and resolveAsset
 * joins relative paths to, and registers the font files found in a folder.
 */
#include "ui/assets.h"

#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>

namespace ui {

namespace {
QString& root() {
    static QString folder;
    return folder;
}
}  // namespace

void setAssetsRoot(const QString& folder) {
    root() = folder;
}

QString assetsRoot() {
    return root();
}

QString resolveAsset(const QString& assetPath) {
    if (assetPath.isEmpty() || QDir::isAbsolutePath(assetPath)) return assetPath;
    return QDir(root()).filePath(assetPath);
}

int registerFonts(const QString& folder) {
    int taken = 0;
    // Subfolders are not scanned, and fonts that fail to load are not counted.
    QDirIterator it(folder, {"*.ttf", "*.otf"}, QDir::Files);
    while (it.hasNext()) {
        if (QFontDatabase::addApplicationFont(it.next()) >= 0) ++taken;
    }
    return taken;
}

}  // namespace ui
