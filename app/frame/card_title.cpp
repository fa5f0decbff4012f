/*
 * Finds the first whole word "to" with a case-insensitive static regex and rewrites only that
 * match in lower case. For example, "PNG To JPG" becomes "PNG to JPG", and any later "TO" is left
 * as it is.
 */
#include "frame/card_title.h"

#include <QRegularExpression>

namespace morphello {

QString cardTitle(const QString& title) {
    static const QRegularExpression word(QStringLiteral("\\bto\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = word.match(title);
    if (!match.hasMatch()) return title;
    QString shown = title;
    shown.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("to"));
    return shown;
}

}  // namespace morphello
