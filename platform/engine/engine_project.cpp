/*
 * Converts a project path from wide characters to a cleaned UTF-8 path, and anchors a relative
 * path at the running program's folder.
 */
#include "engine/engine_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace vellum {

std::string resolveProjectPath(const std::wstring& path) {
    // wchar_t holds UTF-16 code units here.
    std::u16string units;
    units.reserve(path.size());
    for (wchar_t unit : path) units.push_back(char16_t(unit));
    QString text = QString::fromStdU16String(units);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(text).isRelative()) {
        const QString programFolder = QCoreApplication::instance()
                                          ? QCoreApplication::applicationDirPath()
                                          : QFileInfo("/proc/self/exe").canonicalPath();
        text = QDir(programFolder).filePath(text);
    }
    // For example, data\..\app.so becomes data/../app.so, is joined to the program folder, and
    // cleanPath folds it to that folder's app.so.
    return QDir::cleanPath(text).toStdString();
}

}  // namespace vellum
