/*
 * Splits names into stem and extension and builds or reads the " (n)" forms that the saving code
 * counts through.
 */
#include "services/numbered_name.h"

#include <QRegularExpression>

namespace services {

FileNameParts splitFileName(const QString& name) {
    const qsizetype dot = name.lastIndexOf('.');
    // A dot at index 0 is no extension: ".hidden" stays whole.
    if (dot < 1) return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

QString numberedFileName(const FileNameParts& parts, int n) {
    if (n == 0) return parts.stem + parts.extension;
    return parts.stem + " (" + QString::number(n) + ")" + parts.extension;
}

NumberedName parseNumberedName(const QString& name) {
    // Only 1 to 9 digits without a leading zero count, so the number fits an int.
    static const QRegularExpression numbered(QStringLiteral("^(.+) \\(([1-9][0-9]{0,8})\\)$"));
    FileNameParts parts = splitFileName(name);
    const QRegularExpressionMatch match = numbered.match(parts.stem);
    if (!match.hasMatch()) return {parts, 0};
    return {{match.captured(1), parts.extension}, match.captured(2).toInt()};
}

}  // namespace services
