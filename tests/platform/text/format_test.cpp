// Number and date patterns, and the text of values of every kind.
#include "text/format.h"

#include <gtest/gtest.h>

#include <limits>

#include "text_test_support.h"

namespace text {
namespace {

const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
const QLocale enUS(QLocale::English, QLocale::UnitedStates);
const Conventions pt = conventions(ptBR);
const Conventions en = conventions(enUS);

struct NumberCase {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(TextFormat, NumberPatternsFollowThePortugueseLocale) {
    const NumberCase cases[] = {
        {1234.56, "#,0.00;-#,0.00", "1.234,56"},
        {-1234.56, "#,0.00;-#,0.00", "-1.234,56"},
        {0, "#,0.00;-#,0.00", "0,00"},
        {1234567.891, "#,0.00;-#,0.00", "1.234.567,89"},
        {0.125, "#,0.00;-#,0.00", "0,13"},  // half away from zero
        // Halves held a little below in binary round as their decimal text does.
        {4391.70 / 20, "#,0.00;-#,0.00", "219,59"},
        {2.675, "#,0.00;-#,0.00", "2,68"},
        {-1.005, "#,0.00;(#,0.00)", "(1,01)"},
        {0.285, "0.00", "0,29"},
        {1.00499999999, "0.00", "1,00"},  // below the half within 15 digits
        {0.004999, "#,0.00;-#,0.00;zero", "zero"},
        {0.005, "#,0.00;-#,0.00;zero", "0,01"},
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
        EXPECT_EQ(formatNumber(c.value, QString::fromUtf8(c.pattern), pt),
                  QString::fromUtf8(c.expected))
            << c.value << " " << c.pattern;
}

TEST(TextFormat, SeparatorsComeFromTheLocale) {
    EXPECT_EQ(formatNumber(1234.56, QStringLiteral("#,0.00;-#,0.00"), en), "1,234.56");
    EXPECT_EQ(formatNumber(-1234.56, QStringLiteral("#,0.00;(#,0.00)"), en), "(1,234.56)");
}

TEST(TextFormat, HugeAndNonFiniteNumbersDoNotBreak) {
    const QString huge = formatNumber(1e300, QStringLiteral("#,0.00;-#,0.00"), pt);
    EXPECT_TRUE(huge.startsWith(QStringLiteral("1.000.000"))) << huge.left(40).toStdString();
    EXPECT_TRUE(huge.endsWith(QStringLiteral(",00")));
    EXPECT_EQ(formatNumber(std::nan(""), QStringLiteral("#,0.00"), pt), "");
    EXPECT_EQ(formatNumber(INFINITY, QStringLiteral("#,0"), pt), "");
}

// Any number of decimals: the digits are built without a fixed-size buffer. A pattern with 24 or
// more decimals once wrote past one on the stack (by up to about 600 bytes at 308 decimals).
TEST(TextFormat, PatternsWithManyDecimals) {
    const QString zeros24(24, u'0');
    EXPECT_EQ(formatNumber(0.0, "0." + zeros24, pt), "0," + zeros24);
    Formatter cached(pt);
    for (int decimals : {23, 24, 25, 40, 100, 308, 309, 400}) {
        SCOPED_TRACE(decimals);
        const QString places(decimals, u'0');
        const QString pattern = "#,0." + places + ";(#,0." + places + ")";
        EXPECT_EQ(formatNumber(0.0, pattern, pt), "0," + places);
        EXPECT_EQ(cached.number(0.0, pattern), "0," + places);
        EXPECT_EQ(formatNumber(-2.0, pattern, pt), "(2," + places + ")");
        const QString third = formatNumber(1234.0 / 3, pattern, pt);
        EXPECT_TRUE(third.startsWith(QStringLiteral("411,333333333333"))) << third.toStdString();
        EXPECT_EQ(third.size(), 4 + decimals);
        EXPECT_EQ(formatNumber(1234567.0, pattern, pt), "1.234.567," + places);
    }
    // Optional places only: the zeros go, the rounding stays.
    EXPECT_EQ(formatNumber(0.5, "0." + QString(30, u'#'), pt), "0,5");
    EXPECT_EQ(formatNumber(0.0, QString(40, u'0'), pt), QString(40, u'0'));
}

TEST(TextFormat, DatePatterns) {
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("dd/mm/yyyy hh:nn"), pt), "05/03/2024 14:07");
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("dd/mm/yyyy"), pt), "05/03/2024");
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("d/m/yy h:mm:ss"), pt), "5/3/24 14:07:09");
    EXPECT_EQ(formatDateTime(dt, QStringLiteral("dd 'de' mmmm"), pt), "05 de março");
    EXPECT_EQ(formatDateTime(QDateTime(), QStringLiteral("dd/mm/yyyy"), pt), "");
}

// A year before 1000 prints in four digits, so the short date reads back the date it printed
// ("31/12/224" did not; the format fuzz target's input in fuzz/regressions/format).
TEST(TextFormat, FourDigitYearsBefore1000) {
    const test::ScopedShortDate libraryStart(QStringLiteral("dd/mm/yyyy"));
    const struct {
        QDate date;
        const char* printed;
    } cases[] = {
        {QDate(224, 12, 31), "31/12/0224"}, {QDate(1, 1, 1), "01/01/0001"},
        {QDate(99, 6, 15), "15/06/0099"},   {QDate(999, 2, 28), "28/02/0999"},
        {QDate(2024, 3, 5), "05/03/2024"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDateTime(QDateTime(c.date, QTime(0, 0)), QStringLiteral("dd/mm/yyyy"), pt),
                  c.printed);
        EXPECT_EQ(strToDate(dateToStr(c.date)), c.date) << c.printed;
    }
    for (const char* signedYear : {"31/12/-0024", "01/01/-1", "01/01/0000"})
        EXPECT_FALSE(strToDate(QString::fromLatin1(signedYear)).isValid()) << signedYear;
}

// "m" is a minute right after an hour, also with separators or quoted text between them.
TEST(TextFormat, DateFieldsAndTheirWidths) {
    const QDateTime dt(QDate(2005, 3, 8), QTime(9, 4, 2, 45));
    struct Case {
        const char* pattern;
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
        EXPECT_EQ(formatDateTime(dt, QString::fromUtf8(c.pattern), pt), c.expected) << c.pattern;
}

TEST(TextFormat, ValuesOfEveryKind) {
    const test::ScopedShortDate libraryStart(QStringLiteral("dd/mm/yyyy"));
    const Conventions pt = conventions(ptBR);
    EXPECT_EQ(formatValue(QVariant(), QStringLiteral("#,0.00"), false, pt), "");
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::Double)), QString(), false, pt), "");
    EXPECT_EQ(formatValue(0.0, QStringLiteral("#,0"), true, pt), "");
    EXPECT_EQ(formatValue(qint64(0), QStringLiteral("#,0"), false, pt), "0");
    EXPECT_EQ(formatValue(qint64(3), QString(), true, pt), "3");
    EXPECT_EQ(formatValue(qint64(-42), QString(), false, pt), "-42");
    EXPECT_EQ(formatValue(std::numeric_limits<qint64>::max(), QString(), false, pt),
              "9223372036854775807");
    EXPECT_EQ(formatValue(std::numeric_limits<qint64>::min(), QString(), false, pt),
              "-9223372036854775808");
    EXPECT_EQ(formatValue(-7, QString(), false, pt), "-7");  // int
    EXPECT_EQ(formatValue(4000000000u, QString(), false, pt), "4000000000");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 31), QTime(0, 0)), QString(), false, pt),
              "31/01/2024");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 31), QTime(8, 30)), QString(), false, pt),
              "31/01/2024 08:30:00");
    EXPECT_EQ(formatValue(QStringLiteral("texto"), QStringLiteral("#,0"), false, pt), "texto");
    EXPECT_EQ(formatValue(QByteArray("\x89PNG"), QString(), false, pt), "");
    EXPECT_EQ(formatValue(std::numeric_limits<quint64>::max(), QString(), false, pt),
              "18446744073709551615");
    EXPECT_EQ(formatValue(QTime(8, 5, 3), QString(), false, pt), "08:05:03");
    EXPECT_EQ(formatValue(1.5, QString(), false, en), "1.5");
    EXPECT_EQ(formatValue(-0.25, QString(), false, pt), "-0,25");
    EXPECT_EQ(formatValue(1e20, QString(), false, pt), "1e+20");  // beyond 15 digits
}

}  // namespace
}  // namespace text
