// The library's short date, the conventions of the process locale and the way back from text.
#include <gtest/gtest.h>

#include "scoped_env.h"
#include "text/format.h"
#include "text_test_support.h"

namespace text {
namespace {

const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
const QLocale enUS(QLocale::English, QLocale::UnitedStates);
const QLocale esES(QLocale::Spanish, QLocale::Spain);

TEST(TextSettings, ClassicPatternsBecomeQtPatterns) {
    const std::pair<const char*, const char*> cases[] = {
        {"dd/mm/yyyy", "dd/MM/yyyy"},
        {"hh:nn:ss", "hh:mm:ss"},
        {"hh:mm", "hh:mm"},  // m right after an hour means minutes
        {"d/m/yy hh:nn", "d/M/yy hh:mm"},
        {"mmmm yyyy", "MMMM yyyy"},
        {"dd 'de' mmmm", "dd 'de' MMMM"},  // quoted letters stay letters
        {"\"dia\" d", "'dia' d"},
        {"'it''s' d", "'its' d"},  // two quoted texts in a row, as the formatter reads them
        {"\"it's\" d", "'it''s' d"},
    };
    for (auto [classic, qt] : cases) EXPECT_EQ(toQtPattern(classic), qt) << classic;
}

// Before library start the short date is the process locale's; once set it is the same under
// every locale, for every conversion that names no pattern of its own.
TEST(TextSettings, TheShortDateIsOneSettingForTheProcess) {
    EXPECT_EQ(shortDateFormat(enUS), "m/d/yy");
    EXPECT_EQ(shortDateFormat(esES), "d/m/yy");
    EXPECT_EQ(shortDateFormat(ptBR), "dd/mm/yyyy");
    const test::ScopedShortDate libraryStart(QStringLiteral("dd/mm/yyyy"));
    for (const QLocale& locale : {ptBR, enUS, esES}) {
        SCOPED_TRACE(locale.name().toStdString());
        const testsupport::ScopedDefaultLocale process(locale);
        EXPECT_EQ(shortDateFormat(), "dd/mm/yyyy");
        EXPECT_EQ(conventions().shortDateFormat, "dd/mm/yyyy");
        EXPECT_EQ(dateToStr(QDate(2024, 3, 5)), "05/03/2024");
        EXPECT_EQ(formatValue(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
                  "05/03/2024 14:07:09");
        EXPECT_EQ(strToDate(QStringLiteral(" 05/03/2024 ")), QDate(2024, 3, 5));
        EXPECT_FALSE(strToDate(QStringLiteral("2024-03-05")).isValid());
        EXPECT_FALSE(strToDate(QStringLiteral("31/02/2024")).isValid());
    }
    EXPECT_EQ(dateToStr(QDate()), "");
}

TEST(TextSettings, SeparatorsAndNamesAreTheProcessLocales) {
    const struct {
        QLocale locale;
        const char* general;
        const char* amount;
        const char* month;
    } cases[] = {
        {ptBR, "1234567,25", "1.234.567,25", "março"},
        {enUS, "1234567.25", "1,234,567.25", "March"},
        {esES, "1234567,25", "1.234.567,25", "marzo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const testsupport::ScopedDefaultLocale process(c.locale);
        EXPECT_EQ(formatValue(1234567.25), QString::fromUtf8(c.general));
        EXPECT_EQ(formatNumber(1234567.25, QStringLiteral("#,0.00;-#,0.00")),
                  QString::fromUtf8(c.amount));
        EXPECT_EQ(formatDateTime(QDateTime(QDate(2024, 3, 5), QTime()), QStringLiteral("mmmm")),
                  QString::fromUtf8(c.month));
    }
}

TEST(TextSettings, ValuesAsText) {
    // The test main runs with the pt_BR locale: decimal comma, no group separator.
    EXPECT_EQ(formatValue(QVariant(123)), "123");
    EXPECT_EQ(formatValue(QVariant(123.0)), "123");
    EXPECT_EQ(formatValue(QVariant(1.5)), "1,5");
    EXPECT_EQ(formatValue(QVariant(0.1 + 0.2)), "0,3");  // 15 significant digits
    EXPECT_EQ(formatValue(QVariant()), "");
    EXPECT_EQ(formatValue(QVariant(QMetaType(QMetaType::QString))), "");
    EXPECT_EQ(formatValue(QVariant(QString("abc"))), "abc");
}

}  // namespace
}  // namespace text
