// The library's own conversions between values and text.
#include "ui/format_settings.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace {

// Checks the text conversions against fixed values: classic date patterns turned into Qt's, dates
// to and from text, and variants to text. The expected strings are day first with a decimal comma,
// so they depend on the locale the test program runs with.
TEST(UiFormatSettings, ClassicPatternsBecomeQtPatterns) {
    const std::pair<const char*, const char*> cases[] = {
        {"dd/mm/yyyy", "dd/MM/yyyy"},
        {"hh:nn:ss", "hh:mm:ss"},
        {"hh:mm", "hh:mm"},  // m right after an hour means minutes
        {"d/m/yy hh:nn", "d/M/yy hh:mm"},
        {"mmmm yyyy", "MMMM yyyy"},
    };
    for (auto [classic, qt] : cases) EXPECT_EQ(ui::toQtPattern(classic), qt) << classic;
}

TEST(UiFormatSettings, DatesFollowTheShortDateFormat) {
    EXPECT_EQ(ui::dateToStr(QDate(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(ui::strToDate("05/03/2024"), QDate(2024, 3, 5));
    EXPECT_FALSE(ui::strToDate("2024-03-05").isValid());
    // A time of exactly midnight is left out of the text, while 14:07:09 below is written in full.
    EXPECT_EQ(ui::dateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "05/03/2024");
    EXPECT_EQ(ui::dateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
              "05/03/2024 14:07:09");
}

TEST(UiFormatSettings, VariantsAsText) {
    // The test main runs with the pt_BR locale: decimal comma, no group separator.
    EXPECT_EQ(ui::variantToStr(QVariant(123)), "123");
    EXPECT_EQ(ui::variantToStr(QVariant(123.0)), "123");
    EXPECT_EQ(ui::variantToStr(QVariant(1.5)), "1,5");
    EXPECT_EQ(ui::variantToStr(QVariant(1234567.25)), "1234567,25");
    // As a double the sum is 0.30000000000000004, and rounding to 15 digits removes the tail.
    EXPECT_EQ(ui::variantToStr(QVariant(0.1 + 0.2)), "0,3");  // 15 significant digits
    EXPECT_EQ(ui::variantToStr(QVariant()), "");
    // This variant has the string type but holds a null value, unlike the untyped one above, and
    // both give empty text.
    EXPECT_EQ(ui::variantToStr(QVariant(QMetaType(QMetaType::QString))), "");
    EXPECT_EQ(ui::variantToStr(QVariant(QDate(2024, 12, 31))), "31/12/2024");
    EXPECT_EQ(ui::variantToStr(QVariant(QString("abc"))), "abc");
}

}  // namespace
