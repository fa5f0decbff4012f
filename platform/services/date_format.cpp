/*
 * Translates a pattern in the common date letters into QLocale's format language once, at
 * construction, and then formats each date with the stored locale. toQtFormat walks the pattern:
 * quoted sections and characters other than ASCII letters collect into a pending literal, and each
 * run of one ASCII letter is looked up through qtField and appended after that literal is flushed
 * in Qt quoting.
 */
#include "services/date_format.h"

#include <array>
#include <stdexcept>

namespace services {

namespace {

// A row matches when its count equals the run length or is 0, and the first match in table order
// wins, so exact-length rows must precede the catch-all row.
struct Field {
    QChar letter;
    int count;       // the run length this row takes; 0 takes any
    const char* qt;  // the same field in QLocale's format language
};

// Runs of a letter, longest first where the length changes the field.
constexpr std::array<Field, 18> fields = {{
    {'y', 2, "yy"},
    {'y', 0, "yyyy"},
    {'M', 1, "M"},
    {'M', 2, "MM"},
    {'M', 3, "MMM"},
    {'M', 0, "MMMM"},
    {'d', 1, "d"},
    {'d', 0, "dd"},
    {'E', 4, "dddd"},
    {'E', 0, "ddd"},
    {'h', 1, "h"},
    {'h', 0, "hh"},
    {'H', 1, "H"},
    {'H', 0, "HH"},
    {'m', 1, "m"},
    {'m', 0, "mm"},
    {'s', 1, "s"},
    {'s', 0, "ss"},
}};

const char* qtField(QChar letter, int count) {
    // A run of a of any length becomes AP.
    if (letter == 'a') return "AP";
    for (const Field& field : fields) {
        // For M with run 3, rows M,1 and M,2 fail and M,3 gives MMM; a run of 5 falls to M,0 and
        // gives MMMM; y with run 1 gives yyyy.
        if (field.letter == letter && (field.count == count || field.count == 0)) return field.qt;
    }
    // Letters with no row, such as z, give null, which the caller turns into an exception.
    return nullptr;
}

// QLocale reads letters as fields anywhere, so literal text goes in quotes there as well.
QString quotedForQt(const QString& literal) {
    QString quoted = literal;
    quoted.replace('\'', "''");
    // For example, it's becomes 'it''s'.
    return '\'' + quoted + '\'';
}

QString toQtFormat(const QString& pattern) {
    QString result;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) result += quotedForQt(literal);
        literal.clear();
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == '\'') {
            // '' is a quote; 'text' is text.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                literal += '\'';
                i += 2;
                continue;
            }
            // An unclosed quote takes the rest of the pattern; i then passes the end and the loop
            // stops.
            qsizetype end = i + 1;
            while (end < pattern.size()) {
                if (pattern[end] == '\'' && end + 1 < pattern.size() && pattern[end + 1] == '\'') {
                    literal += '\'';
                    end += 2;
                } else if (pattern[end] == '\'') {
                    break;
                } else {
                    literal += pattern[end++];
                }
            }
            i = end + 1;
            continue;
        }
        // Non-ASCII letters are kept as literal text, not read as fields.
        if (!c.isLetter() || c.unicode() > 127) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        const char* field = qtField(c, static_cast<int>(run));
        if (!field)
            throw std::invalid_argument("unsupported date pattern field: " + QString(run, c).toStdString());
        flushLiteral();
        result += QLatin1String(field);
        i += run;
    }
    flushLiteral();
    return result;
}

}  // namespace

DateFormat::DateFormat(const QString& pattern, const QString& localeName)
    : m_locale(localeName), m_qtFormat(toQtFormat(pattern)) {}

QString DateFormat::format(const QDateTime& dateTime) const {
    return m_locale.toString(dateTime, m_qtFormat);
}

}  // namespace services
