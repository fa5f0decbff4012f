#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates written with the usual pattern letters of date formats: y (year), M (month: M, MM, MMM,
// MMMM), d (day), E (weekday: E to EEE short, EEEE long), h/hh (hour 1-12), H/HH (hour 0-23), m, s,
// a (AM/PM), and literal text in single quotes ('' is a quote); other characters stand for
// themselves. Examples in en_US: "EEEE, MMMM d, yyyy hh:mm a" gives "Wednesday, December 16, 2026
// 03:05 PM"; "yyyyMMdd" gives "20261216". Any thread.
namespace services {

class DateFormat {
public:
    // Throws std::invalid_argument for a pattern letter outside the list above.
    DateFormat(const QString& pattern, const QString& localeName);
    QString format(const QDateTime& dateTime) const;

private:
    QLocale m_locale;
    QString m_qtFormat;  // the same pattern in QLocale's format language
};

}  // namespace services
