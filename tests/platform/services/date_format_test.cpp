/*
 * Checks DateFormat patterns in the en_US locale case by case. It also checks that a pattern
 * holding a letter the formatter does not know is refused at construction with
 * std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "services/date_format.h"

using services::DateFormat;

TEST(DateFormat, patternsInTheUsLocale) {
    struct Case {
        const char* pattern;
        QDateTime time;
        const char* expected;
    };
    // The midnight and noon cases test the 12-hour hh field: hour 0 prints as 12 AM and hour 12 as
    // 12 PM. HH keeps 24-hour time with leading zeros, as in 09:04:03.
    const Case cases[] = {
        {"EEEE, MMMM d, yyyy hh:mm a", QDateTime(QDate(2026, 12, 16), QTime(15, 5)),
         "Wednesday, December 16, 2026 03:05 PM"},
        {"EEEE, MMMM d, yyyy hh:mm a", QDateTime(QDate(2024, 3, 2), QTime(0, 7)),
         "Saturday, March 2, 2024 12:07 AM"},
        {"EEEE, MMMM d, yyyy hh:mm a", QDateTime(QDate(2024, 7, 4), QTime(12, 30)),
         "Thursday, July 4, 2024 12:30 PM"},
        {"yyyyMMdd", QDateTime(QDate(2026, 1, 5), QTime(23, 59)), "20260105"},
        {"EEE d MMM yy", QDateTime(QDate(2026, 1, 5), QTime()), "Mon 5 Jan 26"},
        {"HH:mm:ss", QDateTime(QDate(2026, 1, 5), QTime(9, 4, 3)), "09:04:03"},
        // Letters in quotes are text; '' is a quote.
        {"'day' d 'o''clock' h a", QDateTime(QDate(2026, 1, 5), QTime(9, 0)), "day 5 o'clock 9 AM"},
    };
    // Each case builds its own DateFormat, so every pattern is parsed afresh, and the pattern is
    // streamed with a failure to show which case broke.
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormat(c.pattern, "en_US").format(c.time), QString(c.expected)) << c.pattern;
    }
}

TEST(DateFormat, anUnknownPatternLetterIsRefused) {
    // QQ is refused by the constructor alone, so format() is never reached.
    EXPECT_THROW(DateFormat("yyyy QQ", "en_US"), std::invalid_argument);
}
