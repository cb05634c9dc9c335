/*
 * Checks how numbers, dates and variants become report text through formatNumber, formatDateTime
 * and formatValue. Most tests are tables of a value or pattern with its expected text, run in a
 * loop that names the failing pattern. The locale is passed to each call, so results do not depend
 * on the process default. The one shared state is the default date format, which the last test
 * sets and then clears.
 */
#include <gtest/gtest.h>

#include <limits>

#include "report/format.h"

namespace report {
namespace {

const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
const QLocale enUS(QLocale::English, QLocale::UnitedStates);

struct NumberCase {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(ReportFormat, NumberPatternsFollowThePortugueseLocale) {
    // A comma anywhere among the digits turns grouping on, and the zeros give the least number of
    // digits: "00000,0" has six, so 1234 becomes 001234 and then 001.234. A "#" prints nothing for
    // a digit that is not needed, so "0.0#" gives 2,0 for 2 but 0,13 for 0.125. A negative section
    // supplies its own sign or brackets.
    const NumberCase cases[] = {
        {1234.56, "#,0.00;-#,0.00", "1.234,56"},
        {-1234.56, "#,0.00;-#,0.00", "-1.234,56"},
        {0, "#,0.00;-#,0.00", "0,00"},
        {1234567.891, "#,0.00;-#,0.00", "1.234.567,89"},
        {0.125, "#,0.00;-#,0.00", "0,13"},   // half away from zero
        {-0.004, "#,0.00;-#,0.00", "0,00"},  // rounds to zero: no minus sign
        {1234.5, "#,0;-#,0", "1.235"},
        {-1234.4, "#,0;-#,0", "-1.234"},
        {999, "#,0;-#,0", "999"},
        {-1234.56, "#,0.00;(#,0.00)", "(1.234,56)"},
        {1234.56, "#,0.00;(#,0.00)", "1.234,56"},
        {-5, "0.00", "-5,00"},               // one section: leading minus
        {0, "#,0.00;-#,0.00;zero", "zero"},  // third section for zero
        {1234, "Total:,0", "Total:1.234"},
        {0.5, "#.##", ",5"},
        {42, "", "42"},
        {1.5, "", "1,5"},
        {12345678.25, "", "12345678,25"},  // plain text has no thousands separators
        {999.5, "#,0;-#,0", "1.000"},      // the separator follows the rounded digits
        {-0.5, "#,0;-#,0", "-1"},
        {0.0004, "#,0.000;-#,0.000;zero", "zero"},
        {1e15, "#,0", "1.000.000.000.000.000"},
        {1e16, "#,0", "10.000.000.000.000.000"},  // beyond exact doubles once scaled
        {123456789012.5, "#,0.00", "123.456.789.012,50"},
        {5, "000", "005"},
        {1234, "00000,0", "001.234"},  // required digits are grouped too
        {0.125, "0.0#", "0,13"},
        {2, "0.0#", "2,0"},
        {12.5, "'R$ '#,0.00;'-R$ '#,0.00", "R$ 12,50"},
        {-12.5, "'R$ '#,0.00;'-R$ '#,0.00", "-R$ 12,50"},
        {1500, "#,##0.000 kg", "1.500,000 kg"},
        {7, "\"a;b\"0", "a;b7"},  // a quoted ';' does not start a section
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.pattern), ptBR),
                  QString::fromUtf8(c.expected))
            << c.value << " " << c.pattern;
}

TEST(ReportFormat, SeparatorsComeFromTheLocale) {
    // The comma and dot in a pattern are roles, not literal characters: the same pattern gives
    // 1.234,56 in Portuguese.
    EXPECT_EQ(formatNumber(1234.56, QStringLiteral("#,0.00;-#,0.00"), enUS), "1,234.56");
    EXPECT_EQ(formatNumber(-1234.56, QStringLiteral("#,0.00;(#,0.00)"), enUS), "(1,234.56)");
}

TEST(ReportFormat, HugeAndNonFiniteNumbersDoNotBreak) {
    const QString huge = formatNumber(1e300, QStringLiteral("#,0.00;-#,0.00"), ptBR);
    // 1e300 has no exact double, so only the leading digits are compared, not all 301.
    EXPECT_TRUE(huge.startsWith(QStringLiteral("1.000.000"))) << huge.left(40).toStdString();
    EXPECT_TRUE(huge.endsWith(QStringLiteral(",00")));
    // NaN and infinity print as empty text, whatever the pattern asks for.
    EXPECT_EQ(formatNumber(std::nan(""), QStringLiteral("#,0.00"), ptBR), "");
    EXPECT_EQ(formatNumber(INFINITY, QStringLiteral("#,0"), ptBR), "");
}

TEST(ReportFormat, DatePatterns) {
    // Day 5 and month 3 differ, so swapped fields would show, and hour 14 reveals a 12-hour clock.
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("dd/mm/yyyy hh:nn"), ptBR), "05/03/2024 14:07");
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("dd/mm/yyyy"), ptBR), "05/03/2024");
    // The same letter has two meanings here: the "m" after the day is month 3, while the "mm"
    // after the hour is minute 07.
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("d/m/yy h:mm:ss"), ptBR), "5/3/24 14:07:09");
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("dd 'de' mmmm"), ptBR), "05 de março");
    EXPECT_EQ(formatDateTime(QDateTime(), QStringLiteral("dd/mm/yyyy"), ptBR), "");
}

// "m" is a minute right after an hour, also with separators or quoted text between them.
TEST(ReportFormat, DateFieldsAndTheirWidths) {
    // Single-digit parts and 45 milliseconds make padding visible: "zzz" gives 045 and "z" gives
    // 45.
    const QDateTime dt(QDate(2005, 3, 8), QTime(9, 4, 2, 45));
    struct Case {
        const char* pattern;
        // A QString, because the day and month names are taken from the locale at run time instead
        // of being fixed here. The date is a Tuesday, which is day 2 in Qt's count from Monday.
        QString expected;
    };
    const Case cases[] = {
        {"hh:mm", "09:04"},
        {"h 'h' m", "9 h 4"},
        {"mm/yyyy hh:mm", "03/2005 09:04"},
        {"d/m/yy", "8/3/05"},
        {"hh:nn:ss.zzz", "09:04:02.045"},
        {"s z", "2 45"},
        {"hh:nn am/pm", "09:04 am"},
        {"ddd", ptBR.dayName(2, QLocale::ShortFormat)},
        {"dddd", ptBR.dayName(2, QLocale::LongFormat)},
        {"mmm", ptBR.monthName(3, QLocale::ShortFormat)},
        {"\"mm\" mm", "mm 03"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(dt, QString::fromUtf8(c.pattern), ptBR), c.expected) << c.pattern;
}

TEST(ReportFormat, ValuesOfEveryKind) {
    // This setting outlives the test, so it is cleared at the end. The checks are EXPECT, so a
    // failed one does not skip that reset.
    setDefaultDateFormat(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(formatValue(QVariant(), QStringLiteral("#,0.00"), false, ptBR), "");
    // A typed null is still null: it prints as empty text and not as 0.
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::Double)), QString(), false, ptBR), "");
    // The flag blanks zeros only: 0 disappears with it and prints without it, while 3 prints even
    // when it is set.
    EXPECT_EQ(formatValue(0.0, QStringLiteral("#,0"), true, ptBR), "");
    EXPECT_EQ(formatValue(qint64(0), QStringLiteral("#,0"), false, ptBR), "0");
    EXPECT_EQ(formatValue(qint64(3), QString(), true, ptBR), "3");
    EXPECT_EQ(formatValue(qint64(-42), QString(), false, ptBR), "-42");
    // The extremes show that integers must not pass through a double, which has 53 bits of
    // precision and would turn the final 7 into an 8.
    EXPECT_EQ(formatValue(std::numeric_limits<qint64>::max(), QString(), false, ptBR),
              "9223372036854775807");
    EXPECT_EQ(formatValue(std::numeric_limits<qint64>::min(), QString(), false, ptBR),
              "-9223372036854775808");
    EXPECT_EQ(formatValue(-7, QString(), false, ptBR), "-7");  // int
    // This exceeds the signed 32-bit range and would print as -294967296 if it were read as an
    // int.
    EXPECT_EQ(formatValue(4000000000u, QString(), false, ptBR), "4000000000");
    // With no pattern, a time of exactly midnight is left out, and any other time is added after
    // the default date format.
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 31), QTime(0, 0)), QString(), false, ptBR),
              "31/01/2024");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 31), QTime(8, 30)), QString(), false, ptBR),
              "31/01/2024 08:30:00");
    // Text ignores a numeric pattern, and raw bytes print as nothing.
    EXPECT_EQ(formatValue(QStringLiteral("texto"), QStringLiteral("#,0"), false, ptBR), "texto");
    EXPECT_EQ(formatValue(QByteArray("\x89PNG"), QString(), false, ptBR), "");
    setDefaultDateFormat(QString());
}

}  // namespace
}  // namespace report
