// The same report and the same field conversions under three process locales: once library
// start has set the short date, dates read alike under each; the separators are the locale's.
#include <gtest/gtest.h>

#include "db/db.h"
#include "report/generator.h"
#include "report/pipeline.h"
#include "scoped_env.h"
#include "test_server.h"
#include "text/format.h"
#include "text_test_support.h"

namespace {

QStringList texts(const report::Document& document) {
    QStringList out;
    for (int i = 0; i < document.pageCount(); ++i)
        for (const report::PageItem& item : document.page(i).items)
            if (const auto* t = std::get_if<report::TextItem>(&item)) out << t->text;
    return out;
}

// A page header with a period line, and a detail row of one movement: its date without a
// format, with a date-time format and as a number; its value as an amount.
struct MovementReport {
    db::Query query;
    report::QueryPipeline pipeline{QStringLiteral("Movimento"), query};
    report::Report layout{QStringLiteral("Movimentos")};

    MovementReport() {
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql({QStringLiteral("select id, data, valor from app.movimento order by id")});
        layout.pipeline = &pipeline;
        layout.settings.paperWidth = 210;
        layout.settings.paperHeight = 150;
        layout.settings.margins = {5, 5, 5, 5};
        layout.pageHeader.height = 6;
        auto& period = layout.pageHeader.add<report::Label>(QStringLiteral("ppLabel12"));
        period.setGeometry(0, 0, 100, 5);
        layout.detail.height = 5;
        field("DATA", 0, QString());
        field("DATA", 40, QStringLiteral("dd/mm/yyyy hh:nn"));
        field("VALOR", 80, QStringLiteral("#,0.00;(#,0.00)"));
    }
    void field(const char* name, double left, const QString& format) {
        auto& t = layout.detail.add<report::DBText>(QStringLiteral("db%1").arg(left));
        t.field = QString::fromLatin1(name);
        t.displayFormat = format;
        t.setGeometry(left, 0, 38, 4);
    }
    QStringList run(const QString& periodLine) {
        layout.find<report::Label>(QStringLiteral("ppLabel12"))->caption = periodLine;
        query.close();
        query.open();
        return texts(*report::generate(layout));
    }
};

TEST(TextLocales, TheSameReportAndFieldsShowTheSameDatesUnderEveryProcessLocale) {
    dbtest::ScratchServer server;
    server.exec(
        QStringLiteral("INSERT INTO APP.MOVIMENTO (ID, DATA, VALOR) VALUES "
                       "(1, TO_DATE('05/03/2025', 'DD/MM/YYYY'), 1234.5)"));
    server.exec(
        QStringLiteral("INSERT INTO APP.MOVIMENTO (ID, DATA, VALOR) VALUES "
                       "(2, TO_DATE('2025-12-31 14:07:09', 'YYYY-MM-DD HH24:MI:SS'), -7)"));
    const text::test::ScopedShortDate libraryStart(QStringLiteral("dd/mm/yyyy"));
    MovementReport movements;

    const struct {
        QLocale locale;
        const char* amount;
        const char* negative;
    } cases[] = {
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "1.234,50", "(7,00)"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,234.50", "(7.00)"},
        {QLocale(QLocale::Spanish, QLocale::Spain), "1.234,50", "(7,00)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const testsupport::ScopedDefaultLocale process(c.locale);

        // The period line as the parameter window builds it, from its two dates.
        const QString period =
            text::dateToStr(QDate(2025, 3, 1)) + " a " + text::dateToStr(QDate(2025, 12, 31));
        EXPECT_EQ(period, "01/03/2025 a 31/12/2025");
        EXPECT_EQ(text::strToDate(QStringLiteral("31/12/2025")), QDate(2025, 12, 31));

        const QStringList printed = movements.run(period);
        const QStringList expected = {period,
                                      "05/03/2025",
                                      "05/03/2025 00:00",
                                      QString::fromUtf8(c.amount),
                                      "31/12/2025 14:07:09",
                                      "31/12/2025 14:07",
                                      QString::fromUtf8(c.negative)};
        EXPECT_EQ(printed, expected);

        // The engine's own conversions of the same fields.
        db::Query& q = movements.query;
        q.first();
        EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asString(), "05/03/2025");
        EXPECT_EQ(text::formatValue(q.fieldByName(QStringLiteral("DATA")).value()), "05/03/2025");
        q.next();
        EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asString(), "31/12/2025 14:07:09");
    }
}

// A float field reads as text with the locale's decimal separator, so that the text converts
// back to the number under the same locale; integers and dates need no separator.
TEST(TextLocales, FloatFieldsReadWithTheLocalesDecimalSeparator) {
    dbtest::ScratchServer server;
    server.exec(QStringLiteral("INSERT INTO APP.MOVIMENTO (ID, VALOR) VALUES (1, 2.5)"));
    server.exec(QStringLiteral("INSERT INTO APP.MOVIMENTO (ID, VALOR) VALUES (2, 1234567.25)"));
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select id, valor from app.movimento order by id")});
    q.open();
    const struct {
        QLocale locale;
        QStringList values;
    } cases[] = {
        {QLocale(QLocale::Portuguese, QLocale::Brazil), {"2,5", "1234567,25"}},
        {QLocale(QLocale::English, QLocale::UnitedStates), {"2.5", "1234567.25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const testsupport::ScopedDefaultLocale process(c.locale);
        QStringList values;
        for (q.first(); !q.eof(); q.next()) {
            values << q.fieldByName(QStringLiteral("VALOR")).asString();
            bool ok = false;
            EXPECT_EQ(c.locale.toDouble(values.back(), &ok),
                      q.fieldByName(QStringLiteral("VALOR")).asFloat());
            EXPECT_TRUE(ok);
        }
        EXPECT_EQ(values, c.values);
        q.first();
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asString(), "1");
    }
}

}  // namespace
