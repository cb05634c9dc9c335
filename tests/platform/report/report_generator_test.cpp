// Generation: band order, groups, sums and counts with their resets, events and rules,
// stretching, pagination and the awkward inputs (no rows, NULLs, huge values, long memos).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "report/generator.h"
#include "report_test_support.h"
#include "scoped_env.h"

namespace report {
namespace {

using test::allTexts;
using test::pageTexts;

// The order here is a contract: rows are given to addRow() by position, so a new column belongs at
// the end or each row literal below must change with it. Rows may stop early, as some tests give
// only the first four or five values.
std::vector<PipelineField> tripFields() {
    return {{"CARRIER", FieldType::String, 40},
            {"CITY", FieldType::String, 40},
            {"HEADS", FieldType::Integer, 0, HAlign::Right},
            {"VALUE", FieldType::Float, 0, HAlign::Right},
            {"NOTE", FieldType::Memo},
            {"DAY", FieldType::DateTime},
            {"BREAK", FieldType::String, 1}};
}

// A small layout over trips grouped by carrier and city, with totals at each level.
struct TripReport {
    // The struct has to stay where it was built: report keeps the address of trips, and carrier
    // and city point at groups inside report. Since trips is declared first it is also destroyed
    // last, after the report that points at it.
    MemoryPipeline trips{QStringLiteral("Trips"), tripFields()};
    Report report{QStringLiteral("Trips")};
    Group* carrier = nullptr;
    Group* city = nullptr;

    TripReport() {
        report.pipeline = &trips;
        // With 5 mm margins, a 10 mm page header and a 6 mm page footer, 150 - 5 - 5 - 10 - 6
        // leaves 124 mm of body for the other bands. The page counts expected by the tests depend
        // on this, so changing the paper or these heights shifts them.
        report.settings.paperWidth = 210;
        report.settings.paperHeight = 150;
        report.settings.margins = {5, 5, 5, 5};
        report.pageHeader.height = 10;
        auto& title = report.pageHeader.add<Label>(QStringLiteral("Title"));
        title.caption = QStringLiteral("Trips");
        title.setGeometry(0, 0, 100, 6);
        report.pageFooter.height = 6;
        // Nothing but place and alignment is set, so the component prints its default text, which
        // the tests expect as "Página 1 de 1". The box ends at 200 mm, the right edge of the
        // printable width (210 - 5 - 5).
        auto& page = report.pageFooter.add<SystemVariable>(QStringLiteral("Page"));
        page.setGeometry(100, 0, 100, 5);
        page.alignment = HAlign::Right;

        // The order of the addGroup() calls sets the nesting: Carrier comes first and is the outer
        // group, so a change of carrier also closes the city, and the city footer prints before
        // the carrier footer.
        carrier = &report.addGroup(QStringLiteral("Carrier"), QStringLiteral("CARRIER"));
        carrier->header.height = 6;
        field(carrier->header, "CarrierName", "CARRIER", 0);
        city = &report.addGroup(QStringLiteral("City"), QStringLiteral("CITY"));
        city->header.height = 5;
        field(city->header, "CityName", "CITY", 5);

        report.detail.height = 5;
        // The part after the semicolon is for negative values. Comma and point in the pattern
        // stand for the locale's own separators, so 1000 in the VALUE column prints as "1.000,00"
        // here and 1234.5 as "1,234.50" under an English locale.
        field(report.detail, "Heads", "HEADS", 60).displayFormat = QStringLiteral("#,0;-#,0");
        field(report.detail, "Value", "VALUE", 90).displayFormat = QStringLiteral("#,0.00;-#,0.00");

        city->footer.height = 5;
        // This repeats the group's own city. It prints when the row that closes the group has
        // already been passed, which makes it the probe for whether footers see the last row of
        // their group or the first row of the next.
        field(city->footer, "LastCity", "CITY", 5);
        sum(city->footer, "CitySum", "City", 90);
        carrier->footer.height = 5;
        sum(carrier->footer, "CarrierSum", "Carrier", 90);
        // A count needs no field, as it counts rows rather than values. Its reset names the group
        // "Carrier", not the field "CARRIER".
        auto& count = carrier->footer.add<Calc>(QStringLiteral("CarrierCount"));
        count.calcKind = CalcKind::Count;
        count.resetGroup = QStringLiteral("Carrier");
        count.setGeometry(130, 0, 20, 5);
        count.displayFormat = QStringLiteral("#,0;-#,0");

        report.summary.height = 5;
        // The null reset name ties the sum to no group, so it runs on through all carriers up to
        // the summary.
        sum(report.summary, "Total", QString(), 90);
    }

    // The reference is returned so that the caller can go on setting properties, such as the
    // display format, on the component just placed.
    DBText& field(Band& band, const char* name, const char* fieldName, double left) {
        auto& t = band.add<DBText>(QString::fromLatin1(name));
        t.field = QString::fromLatin1(fieldName);
        t.setGeometry(left, 0, 30, 4);
        return t;
    }
    // The kind is left alone because a Calc sums by default; only the count above has to choose
    // one. The reset argument is a group name.
    Calc& sum(Band& band, const char* name, const QString& reset, double left) {
        auto& c = band.add<Calc>(QString::fromLatin1(name));
        c.field = QStringLiteral("VALUE");
        c.resetGroup = reset;
        c.displayFormat = QStringLiteral("#,0.00;-#,0.00");
        c.setGeometry(left, 0, 30, 4);
        return c;
    }
    // Names are read as UTF-8 because some hold accents: read as Latin-1, the two bytes of the ã
    // in "Tupã" would become two characters. NOTE stays null and BREAK is "N".
    void add(const char* carrierName, const char* cityName, qint64 heads, double value) {
        trips.addRow({QString::fromUtf8(carrierName), QString::fromUtf8(cityName), heads, value,
                      QVariant(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QStringLiteral("N")});
    }
};

TEST(ReportGenerator, GroupsPrintSumsWithAndWithoutResetOnTheGroupsLastRow) {
    TripReport t;
    t.add("Alfa", "Lins", 10, 100.5);
    t.add("Alfa", "Lins", 20, 200);
    t.add("Alfa", "Tupã", 5, 50);
    t.add("Beta", "Lins", 1, 1000);
    QStringList footerSeen;
    // Alfa's footer prints because a Beta row has come up, and that row's city is Lins. Seeing
    // Tupã here therefore proves that fieldValue() answers from Alfa's last row and not from the
    // row that caused the break.
    t.carrier->footer.beforePrint = [&](Band&) {
        footerSeen << t.report.fieldValue(QStringLiteral("CITY")).toString();
    };
    auto doc = generate(t.report);
    ASSERT_EQ(doc->pageCount(), 1);
    // Row 3 changes only the city, so just the first city sum closes: 100.5 + 200 = 300.5. Row 4
    // changes the carrier and closes both levels: the city gives 50, the carrier 300.5 + 50 =
    // 350.5 over 3 rows. Beta starts again from zero and gives 1000 at both levels, while the
    // total goes on to 350.5 + 1000 = 1350.5.
    const QStringList expected = {"Trips",  // page header
                                  "Alfa",         "Lins",     "10",       "100,50",
                                  "20",           "200,00",   "Lins",     "300,50",  // city footer
                                  "Tupã",         "5",        "50,00",    "Tupã",
                                  "50,00",              // second city
                                  "350,50",       "3",  // carrier sum and count
                                  "Beta",         "Lins",     "1",        "1.000,00",
                                  "Lins",         "1.000,00", "1.000,00", "1",
                                  "1.350,50",  // summary: never reset
                                  "Página 1 de 1"};
    EXPECT_EQ(pageTexts(*doc, 0), expected);
    EXPECT_EQ(footerSeen, QStringList({"Tupã", "Lins"}));  // handlers see the closing row
}

// A pipeline that cannot step back: the engine serves the closing row from its own copy.
class ForwardOnly : public MemoryPipeline {
public:
    using MemoryPipeline::MemoryPipeline;
    bool prior() override { return false; }
};

TEST(ReportGenerator, FooterShowsTheLastRowAlsoWhenThePipelineCannotGoBack) {
    TripReport t;
    ForwardOnly trips(QStringLiteral("Trips"), tripFields());
    // Each row has its own city, so there are three city groups of one row and every step to a new
    // row closes a group. That asks for the previous row each time, which prior() refuses.
    for (const char* city : {"Lins", "Tupã", "Bauru"})
        trips.addRow({QStringLiteral("Alfa"), QString::fromUtf8(city), qint64(1), 1.0});
    t.report.pipeline = &trips;
    auto doc = generate(t.report);
    const QStringList texts = pageTexts(*doc, 0);
    // each city footer repeats its own city, not the next one
    EXPECT_EQ(texts.count(QStringLiteral("Lins")), 2);
    EXPECT_EQ(texts.count(QStringLiteral("Tupã")), 2);
    EXPECT_EQ(texts.count(QStringLiteral("Bauru")), 2);
}

// Rows whose field order changes after the first row, as when a query reopens with its columns
// in another order: fields are still found by name.
class ReorderingPipeline : public MemoryPipeline {
public:
    // The base gets no fields and no rows, since the overrides below supply both. Names, count,
    // position and values must agree with each other there, as the base has nothing to fall back
    // on.
    ReorderingPipeline() : MemoryPipeline(QStringLiteral("Trips"), {}) {}
    int fieldCount() const override { return 2; }
    // Row 0 has CARRIER at index 0 and CITY at index 1; from row 1 on they trade places and
    // carrier is also spelled in lower case. An index looked up on the first row is thus wrong for
    // all later ones.
    const PipelineField& field(int index) const override {
        return (row_ == 0 ? fields_ : swapped_).at(index);
    }
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= 3; }
    // The value follows the column's name and not its index. On row 1, index 0 is CITY and gives
    // "T1", so an engine still reading CARRIER from index 0 would print "T1" where "C1" is
    // expected.
    QVariant value(int index) const override {
        const QString name = field(index).name;
        // After the last next() row_ is 3; the cap makes a read past the end repeat row 2 instead
        // of inventing a "C3".
        const int row = std::min(row_, 2);
        return name.compare(u"CARRIER", Qt::CaseInsensitive) == 0
                   ? QVariant(QStringLiteral("C%1").arg(row))
                   : QVariant(QStringLiteral("T%1").arg(row));
    }

private:
    int row_ = 0;
    std::vector<PipelineField> fields_{{"CARRIER"}, {"CITY"}};
    std::vector<PipelineField> swapped_{{"CITY"}, {"carrier"}};
};

TEST(ReportGenerator, FieldsAreFoundByNameWhenHandlersOrThePipelineChangeThem) {
    {
        ReorderingPipeline rows;
        Report report;
        report.pipeline = &rows;
        report.detail.height = 5;
        auto& carrier = report.detail.add<DBText>(QStringLiteral("Carrier"));
        carrier.field = QStringLiteral("CARRIER");
        carrier.setGeometry(0, 0, 30, 4);
        auto& city = report.detail.add<DBText>(QStringLiteral("City"));
        city.field = QStringLiteral("city");  // names are compared without regard to case
        city.setGeometry(40, 0, 30, 4);
        EXPECT_EQ(allTexts(*generate(report)), QStringList({"C0", "T0", "C1", "T1", "C2", "T2"}));
    }
    {
        TripReport t;
        for (const char* city : {"Lins", "Tupã", "Bauru", "Marília"}) t.add("Alfa", city, 1, 1);
        auto& shown = t.report.detail.add<DBText>(QStringLiteral("Shown"));
        shown.setGeometry(150, 0, 30, 4);
        int row = 0;
        t.report.detail.beforePrint = [&](Band&) {
            // Counting with row++ relies on the handler being called exactly once for each detail
            // row, before the component reads its field name. The four cases go with the rows
            // Lins, Tupã, Bauru and Marília.
            switch (row++) {
                case 0:
                    shown.field = QStringLiteral("CITY");
                    break;
                case 1:
                    // The text keeps its length and the component its identity, so only a
                    // comparison of the contents notices the change. A lookup kept from row 0
                    // would print Tupã here and raise its count to 3.
                    shown.field[1] = u'A';  // changed in place: "CATY" names no field
                    break;
                case 2:
                    // fromLatin1() builds a new string at run time, so the name has to be matched
                    // by its characters and not by the address of a literal seen earlier.
                    shown.field = QString::fromLatin1("CARRIER");
                    break;
                default:
                    shown.field = QString::fromLatin1("CITY");  // new text, known name
            }
        };
        // each city prints in its group header and footer, and in the detail when it is shown
        const QStringList texts = allTexts(*generate(t.report));
        // Header and footer give 2 for each city. Rows 0 and 3 show the city in the detail too, so
        // Lins and Marília reach 3; row 1 shows nothing and row 2 shows the carrier, so Tupã and
        // Bauru stay at 2.
        EXPECT_EQ(texts.count(QStringLiteral("Lins")), 3);
        EXPECT_EQ(texts.count(QStringLiteral("Tupã")), 2);
        EXPECT_EQ(texts.count(QStringLiteral("Bauru")), 2);
        EXPECT_EQ(texts.count(QStringLiteral("Marília")), 3);
        EXPECT_EQ(texts.count(QStringLiteral("Alfa")), 2);  // carrier header and third row
    }
}

// Display formats are parsed once and kept; a format changed by a handler, in place or by a
// new text, applies from that print on, also when more formats are in use than are kept.
TEST(ReportGenerator, DisplayFormatsChangedByHandlersApplyFromThatPrintOn) {
    TripReport t;
    // The value 2.5 tells the formats apart, as it prints "2,50" with two fixed decimals and "2,5"
    // with an optional second one. The 40 rows add up to 100, so the sums start with 1 and stay
    // out of the filter below.
    for (int i = 0; i < 40; ++i) t.add("Alfa", "Lins", 1, 2.5);
    auto* value = t.report.find<DBText>(QStringLiteral("Value"));
    ASSERT_TRUE(value);
    int row = 0;
    QStringList expected;
    // Row 0 prints with the format set before generation, row 1 with that text edited in place,
    // and rows 2 to 39 with one new format each. The quoted part of the format is literal text, so
    // row 7 prints "2,5 r7" and a stale format shows at once.
    t.report.detail.beforePrint = [&](Band&) {
        if (row == 1) {
            value->displayFormat[value->displayFormat.size() - 1] = u'#';  // "#,0.0#"
        } else if (row > 1) {
            value->displayFormat = QStringLiteral("0.0 'r%1'").arg(row);  // 38 different formats
        }
        ++row;
    };
    // The layout's own format must be replaced first: its last character belongs to the negative
    // section, so the edit of the last character on row 1 would leave positive values as they
    // were.
    value->displayFormat = QStringLiteral("#,0.00");
    expected << "2,50"
             << "2,5";
    for (int r = 2; r < 40; ++r) expected << QStringLiteral("2,5 r%1").arg(r);
    QStringList printed;
    // Only the Value column starts with these digits here. Heads prints "1", the count "40" and
    // the sums "100,00", and all other texts start with a letter.
    for (const QString& text : allTexts(*generate(t.report)))
        if (text.startsWith(u'2') || text.startsWith(u'3')) printed << text;
    EXPECT_EQ(printed, expected);
}

TEST(ReportGenerator, NumbersFollowTheDefaultLocaleOfTheGeneration) {
    QStringList texts;
    {
        // The locale object must outlive generate(), because numbers become text during
        // generation. The texts are compared after the block, when the former default locale is
        // back, which shows that the finished strings no longer depend on it.
        const testsupport::ScopedDefaultLocale english(
            QLocale(QLocale::English, QLocale::UnitedStates));
        TripReport t;
        t.add("Alfa", "Lins", 1200, 1234.5);
        texts = pageTexts(*generate(t.report), 0);
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("1,200")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1,234.50")));
}

// Components paint from top to bottom, those at the same height in the order they were added.
TEST(ReportGenerator, ComponentsPaintFromTopToBottomWhateverTheOrderTheyWereAddedIn) {
    const struct {
        // Each label's caption is its index in this list, so the expected list reads as a painting
        // order. For {10, 0, 5, 5} label 1 is at the top, 2 and 3 share 5 mm and keep their order,
        // and 0 comes last.
        std::vector<double> tops;
        QStringList expected;
    } cases[] = {
        {{0, 5, 10}, {"0", "1", "2"}},
        {{10, 0, 5, 5}, {"1", "2", "3", "0"}},
        {{5, 5, 5}, {"0", "1", "2"}},
    };
    for (const auto& c : cases) {
        // No pipeline is set: the title band alone is enough to generate, and it keeps other texts
        // out of the result. Its 20 mm hold the lowest label, which ends at 10 + 4 = 14 mm.
        Report report;
        report.title.height = 20;
        for (size_t i = 0; i < c.tops.size(); ++i) {
            auto& label = report.title.add<Label>(QString::number(i));
            label.caption = QString::number(i);
            label.setGeometry(10.0 * static_cast<double>(i), c.tops[i], 8, 4);
        }
        EXPECT_EQ(allTexts(*generate(report)), c.expected);
    }
}

TEST(ReportGenerator, NewPagePerGroupIsSwitchedByARuleBeforeThePageHeader) {
    for (const char* flag : {"S", "N"}) {
        TripReport t;
        for (const char* c : {"Alfa", "Beta", "Gama"})
            t.trips.addRow({QString::fromLatin1(c), QStringLiteral("Lins"), qint64(1), 1.0,
                            QVariant(), QVariant(), QString::fromLatin1(flag)});
        // The rule belongs to the page header, which prints before the first carrier header, so
        // newPage is already decided when the engine has to choose between going on and starting a
        // page. It needs the first row to be readable by then.
        t.report.addRule(QStringLiteral("PageBreak"), t.report.pageHeader, [&t](Report& r) {
            t.carrier->newPage = r.fieldValue(QStringLiteral("BREAK")).toString() == u"S";
        });
        auto doc = generate(t.report);
        if (QLatin1String(flag) == QLatin1String("S")) {
            ASSERT_EQ(doc->pageCount(), 3);
            // Text 0 on a page is the title from the page header, so text 1 is the first body
            // text, the carrier's header. Three carriers with one row each give three pages.
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(pageTexts(*doc, p)[1], QStringList({"Alfa", "Beta", "Gama"})[p]);
            EXPECT_TRUE(pageTexts(*doc, 2).contains(QStringLiteral("Página 3 de 3")));
        } else {
            EXPECT_EQ(doc->pageCount(), 1);
        }
    }
}

TEST(ReportGenerator, GroupHeaderRepeatsOnTheGroupsFollowingPagesWhenAsked) {
    TripReport t;
    t.carrier->reprintHeaderOnNewPage = true;
    // 60 rows of 5 mm take 300 mm, more than two bodies of 124 mm, so there are at least two
    // following pages on which the header has to come back.
    for (int i = 0; i < 60; ++i) t.add("Alfa", "Lins", i + 1, 1);
    auto doc = generate(t.report);
    ASSERT_GT(doc->pageCount(), 2);
    // value(1) gives an empty string when a page has fewer than two texts, so a page without the
    // header fails the comparison instead of reading out of range.
    for (int p = 0; p < doc->pageCount(); ++p)
        EXPECT_EQ(pageTexts(*doc, p).value(1), "Alfa") << "page " << p + 1;
}

TEST(ReportGenerator, EmptyPipelineGivesOnePageWithHeaderSummaryAndFooter) {
    TripReport t;
    bool detailPrinted = false;
    t.report.detail.beforePrint = [&](Band&) { detailPrinted = true; };
    auto doc = generate(t.report);
    ASSERT_EQ(doc->pageCount(), 1);
    // No row means no group, so neither group headers nor group footers print. The total still
    // prints, as "0,00" rather than blank, and the page frame is complete.
    EXPECT_EQ(pageTexts(*doc, 0), QStringList({"Trips", "0,00", "Página 1 de 1"}));
    EXPECT_FALSE(detailPrinted);
    EXPECT_TRUE(doc->complete());
}

TEST(ReportGenerator, NullsAndHugeValuesPrintWithoutLosingRows) {
    TripReport t;
    auto& note = t.report.detail.add<Memo>(QStringLiteral("Note"));
    note.field = QStringLiteral("NOTE");
    note.setGeometry(130, 0, 40, 4);
    auto& day = t.report.detail.add<DBText>(QStringLiteral("Day"));
    day.field = QStringLiteral("DAY");
    day.setGeometry(175, 0, 25, 4);
    // Full and null rows take turns, 15 of each, so whatever a null leaves behind in a sum, a
    // group or a field has to cope with an ordinary row right after it. The full rows use the
    // largest 64-bit integer, a number of 301 digits and the last day of year 9999.
    for (int i = 0; i < 30; ++i) {
        if (i % 2)
            t.trips.addRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant()});
        else
            t.trips.addRow({QStringLiteral("Alfa"), QStringLiteral("Lins"),
                            std::numeric_limits<qint64>::max(), 1e300, QStringLiteral("ok"),
                            QDateTime(QDate(9999, 12, 31), QTime(23, 59)), QStringLiteral("N")});
    }
    // The handler counts rows that were really printed; a null row leaves no text of its own that
    // could be counted in the output.
    int details = 0;
    t.report.detail.beforePrint = [&](Band&) { ++details; };
    auto doc = generate(t.report);
    EXPECT_EQ(details, 30);
    const QStringList texts = allTexts(*doc);
    EXPECT_EQ(texts.count(QStringLiteral("ok")), 15);
    // the huge sums are printed, clipped to their boxes
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& s) {
        // 1e300 begins "1.000.000" once grouped, and a 30 mm box cannot show all its digits, so
        // only the beginning can be compared.
        return s.startsWith(QStringLiteral("1.000.000"));
    }));
    // arg() replaces both "%1" marks with the same number, so this looks for the last page's
    // "Página n de n" whatever the page count is.
    EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de %1").arg(doc->pageCount())));
}

TEST(ReportGenerator, LongMemoStretchesItsBandAcrossPagesAndKeepsEveryWord) {
    TripReport t;
    auto& note = t.report.detail.add<Memo>(QStringLiteral("Note"));
    note.field = QStringLiteral("NOTE");
    // The memo is designed from 5 to 9 mm and the label starts at 9 mm, exactly where the memo
    // ends, so any stretching has to move the label.
    note.stretch = true;
    note.setGeometry(0, 5, 120, 4);
    auto& below = t.report.detail.add<Label>(QStringLiteral("Below"));
    below.caption = QStringLiteral("END-OF-ROW");
    below.setGeometry(0, 9, 30, 4);
    // The words are numbered and so all different: comparing the lists finds a word that is lost,
    // printed twice at a page break, or out of order. A word split between two lines would fail as
    // well.
    QStringList words;
    while (words.join(u' ').size() < 10000) words << QStringLiteral("palavra%1").arg(words.size());
    const QString memo = words.join(u' ');
    t.trips.addRow({QStringLiteral("Alfa"), QStringLiteral("Lins"), qint64(1), 1.0, memo});
    t.trips.addRow(
        {QStringLiteral("Alfa"), QStringLiteral("Lins"), qint64(2), 2.0, QStringLiteral("short")});
    auto doc = generate(t.report);
    EXPECT_GT(doc->pageCount(), 3);
    const QStringList texts = allTexts(*doc);
    QStringList printedWords;
    for (const QString& s : texts)
        for (const QString& w : s.split(u' ', Qt::SkipEmptyParts))
            if (w.startsWith(QStringLiteral("palavra"))) printedWords << w;
    EXPECT_EQ(printedWords, words);
    EXPECT_EQ(texts.count(QStringLiteral("END-OF-ROW")), 2);  // moved below the memo, not lost
    EXPECT_TRUE(texts.contains(QStringLiteral("short")));
    // the label follows the memo's last line on the last memo page
    for (int p = 0; p < doc->pageCount(); ++p) {
        // A label top of -1 means no label on this page. Only the first label is kept, because the
        // second row's label may share the page, and that row's memo, "short", does not count as a
        // memo bottom.
        double lastMemoBottom = 0, labelTop = -1;
        for (const PageItem& item : doc->page(p).items) {
            const auto* text = std::get_if<TextItem>(&item);
            if (!text) continue;
            if (text->text.startsWith(QStringLiteral("palavra")))
                lastMemoBottom = std::max(lastMemoBottom, text->box.bottom());
            if (text->text == u"END-OF-ROW" && labelTop < 0) labelTop = text->box.top();
        }
        // Most memo pages carry no label, so a page is compared only when it has both. The small
        // tolerance absorbs rounding in the sums of heights.
        if (labelTop >= 0 && lastMemoBottom > 0) {
            EXPECT_GE(labelTop, lastMemoBottom - 1e-3);
        }
    }
}

TEST(ReportGenerator, BandTallerThanAPageIsCutWithoutLosingRows) {
    TripReport t;
    t.report.detail.height = 250;  // the body is about 124 mm high
    auto& bottom = t.report.detail.add<Label>(QStringLiteral("Bottom"));
    bottom.caption = QStringLiteral("BOTTOM");
    // At 240 mm the label lies beyond two whole bodies of 124 mm (248 mm only ends the second), so
    // it prints only if the band goes on after its first cut. One BOTTOM per row shows that the
    // end of each band is reached.
    bottom.setGeometry(0, 240, 30, 4);
    for (int i = 0; i < 3; ++i) t.add("Alfa", "Lins", i + 1, 1);
    auto doc = generate(t.report);
    const QStringList texts = allTexts(*doc);
    EXPECT_EQ(texts.count(QStringLiteral("BOTTOM")), 3);
    for (const char* heads : {"1", "2", "3"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(heads)));
    // The body ends at 150 - 5 - 6 = 139 mm from the top of the paper, as boxes include the
    // margin. Texts marked pageFrame are left out because the page footer lies below that limit by
    // design.
    for (int p = 0; p < doc->pageCount(); ++p)
        for (const PageItem& item : doc->page(p).items)
            if (const auto* text = std::get_if<TextItem>(&item); text && !text->pageFrame) {
                EXPECT_LE(text->box.bottom(), 150 - 5 - 6 + 1e-3) << text->text.toStdString();
            }
}

TEST(ReportGenerator, HeaderAndFooterLeavingNoRoomIsAnError) {
    TripReport t;
    // 140 mm of header and 6 mm of footer exceed the 140 mm between the margins. No row could ever
    // be placed, so generate() has to throw instead of starting page after page.
    t.report.pageHeader.height = 140;
    t.add("Alfa", "Lins", 1, 1);
    EXPECT_THROW(generate(t.report), Error);
}

TEST(ReportGenerator, SubReportRunsPerFooterAndHiddenRegionsSkipTheirSubReports) {
    TripReport t;
    t.add("Alfa", "Lins", 1, 10);
    t.add("Beta", "Lins", 1, 20);
    MemoryPipeline entries(QStringLiteral("Entries"),
                           {{"TEXT", FieldType::String, 20}, {"V", FieldType::Float}});
    auto& sub = t.carrier->footer.add<SubReport>(QStringLiteral("Entries"));
    // The sub-report starts at 5 mm, the very bottom of the 5 mm footer, so the footer has to grow
    // by whatever the child prints.
    sub.setGeometry(0, 5, 150, 2);
    Report& child = sub.child();
    child.pipeline = &entries;
    child.title.height = 4;
    auto& entriesTitle = child.title.add<Label>(QStringLiteral("EntriesTitle"));
    entriesTitle.caption = QStringLiteral("Entries of");
    entriesTitle.setGeometry(0, 0, 40, 4);
    child.detail.height = 4;
    auto& text = child.detail.add<DBText>(QStringLiteral("EntryText"));
    text.field = QStringLiteral("TEXT");
    text.setGeometry(0, 0, 40, 4);
    child.summary.height = 4;
    // The variable has no value of its own; the rule on the child's summary fills it just before
    // that band prints.
    auto& net = child.summary.add<Variable>(QStringLiteral("Net"));
    net.setGeometry(40, 0, 30, 4);
    net.displayFormat = QStringLiteral("#,0.00;-#,0.00");
    // No reset group is named, yet the sum must start again with every run of the child. Carried
    // over, Beta would get 20 - 6 = 14 instead of 17.
    auto& entrySum = child.summary.add<Calc>(QStringLiteral("EntrySum"));
    entrySum.field = QStringLiteral("V");
    entrySum.setGeometry(80, 0, 30, 4);
    // The order matters on both sides: the child's rows are done, so EntrySum is complete at -1 -
    // 2 = -3, and the parent's carrier footer is still printing, so CarrierSum must not have been
    // reset yet.
    child.addRule(QStringLiteral("NetValue"), child.summary, [&](Report& r) {
        r.find<Variable>(QStringLiteral("Net"))->value =
            r.find<Calc>(QStringLiteral("EntrySum"))->value() +
            t.report.find<Calc>(QStringLiteral("CarrierSum"))->value();
    });
    // The handler fills the pipeline before the child reads it, once per carrier footer. Without
    // clear() Beta's run would print Alfa's entries again. The carrier comes from the closing row,
    // although the pipeline may already stand on the next one.
    sub.onPrint = [&](SubReport&) {
        entries.clear();
        const QString carrier = t.report.fieldValue(QStringLiteral("CARRIER")).toString();
        entries.addRow({carrier + QStringLiteral("-1"), -1.0});
        entries.addRow({carrier + QStringLiteral("-2"), -2.0});
    };
    // a hidden region in the summary: its sub-report must not run
    auto& region = t.report.summary.add<Region>(QStringLiteral("Region"));
    region.setGeometry(0, 5, 100, 5);
    auto& hiddenSub = region.add<SubReport>(QStringLiteral("Hidden"));
    hiddenSub.setGeometry(0, 0, 100, 5);
    int hiddenRuns = 0;
    hiddenSub.onPrint = [&](SubReport&) { ++hiddenRuns; };
    // The region is hidden only when its band is about to print, so visibility has to be checked
    // after this handler and before any sub-report inside the region starts.
    t.report.summary.beforePrint = [&](Band&) { region.visible = false; };

    auto doc = generate(t.report);
    const QStringList texts = pageTexts(*doc, 0);
    EXPECT_EQ(texts.count(QStringLiteral("Entries of")), 2);
    const qsizetype alfa1 = texts.indexOf(QStringLiteral("Alfa-1"));
    const qsizetype beta = texts.indexOf(QStringLiteral("Beta"));
    // indexOf() gives -1 for a missing text, which would pass the "less than" check below; this
    // stops the test first. List entries match as a whole, so "Beta" finds the group header and
    // not "Beta-1".
    ASSERT_GE(alfa1, 0);
    EXPECT_LT(alfa1, beta);  // Alfa's entries print in Alfa's footer
    EXPECT_TRUE(texts.contains(QStringLiteral("Beta-2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("7,00")));   // 10 - 3
    EXPECT_TRUE(texts.contains(QStringLiteral("17,00")));  // 20 - 3
    EXPECT_EQ(hiddenRuns, 0);
}

TEST(ReportGenerator, StretchingComponentsPushWhatIsBelowAndAutoSizeFollowsTheText) {
    TripReport t;
    t.add("Alfa", "Lins", 1, 1);
    auto& memo = t.report.summary.add<Memo>(QStringLiteral("Memo"));
    memo.text = QStringLiteral("um dois três quatro cinco seis sete oito nove dez");
    memo.stretch = true;
    // At 15 mm wide the ten words need several lines. The memo's designed bottom is 9 mm, which
    // decides what moves: AFTER starts there and is pushed, though it stands to the side, while
    // BESIDE starts level with the memo at 5 mm and stays.
    memo.setGeometry(0, 5, 15, 4);
    auto& after = t.report.summary.add<Label>(QStringLiteral("After"));
    after.caption = QStringLiteral("AFTER");
    after.setGeometry(50, 9, 20, 4);
    auto& beside = t.report.summary.add<Label>(QStringLiteral("Beside"));
    beside.caption = QStringLiteral("BESIDE");
    beside.setGeometry(50, 5, 20, 4);
    auto& grow = t.report.summary.add<Label>(QStringLiteral("Grow"));
    grow.caption = QStringLiteral("a rather long caption");
    grow.autoSize = true;
    grow.alignment = HAlign::Right;
    // The designed box runs from 100 to 105 mm. Right alignment makes 105 the fixed edge, so the
    // extra width is added on the left.
    grow.setGeometry(100, 5, 5, 4);
    auto& clipped = t.report.summary.add<Label>(QStringLiteral("Clipped"));
    clipped.caption = QStringLiteral("a rather long caption");
    clipped.setGeometry(120, 5, 5, 4);
    auto doc = generate(t.report);
    const auto afterItem = test::findText(*doc, 0, QStringLiteral("AFTER"));
    const auto besideItem = test::findText(*doc, 0, QStringLiteral("BESIDE"));
    ASSERT_TRUE(afterItem && besideItem);
    // The two labels are 4 mm apart in the design, so more than 8 mm means that the memo grew by
    // over 4 mm and took AFTER with it.
    EXPECT_GT(afterItem->box.top() - besideItem->box.top(), 8.0);  // memo wraps to >2 lines
    // Only the auto-sized label can match, because the clipped one with the same caption no longer
    // holds the full text.
    const auto grown = test::findText(*doc, 0, QStringLiteral("a rather long caption"));
    ASSERT_TRUE(grown);
    EXPECT_NEAR(grown->box.right(), 5 + 105, 1e-3);  // right edge kept, grows to the left
    EXPECT_GT(grown->box.width(), 20);
    const QStringList texts = pageTexts(*doc, 0);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& s) {
        return s.size() < 5 && QStringLiteral("a rather long caption").startsWith(s) &&
               !s.isEmpty();
    }));  // the clipped copy keeps only what fits 5 mm
}

// Text is cut to its box or wrapped between characters, never between the two halves of a
// character outside the basic plane: every printed piece stays valid text.
TEST(ReportGenerator, ClippingAndWrappingKeepCharactersWhole) {
    // Each truck takes two UTF-16 units, so a cut made by counting units could leave half of one.
    // Widths from 0.5 to under 30 mm in quarter steps move the cut through the whole caption,
    // including boxes too narrow for a single character.
    const QString trucks = QStringLiteral("Caminhão \U0001F69A\U0001F69A\U0001F69A\U0001F69A");
    for (double width = 0.5; width < 30; width += 0.25) {
        Report report;
        report.title.height = 40;
        auto& label = report.title.add<Label>(QStringLiteral("Clipped"));
        label.caption = trucks;
        label.setGeometry(0, 0, width, 4);
        auto& memo = report.title.add<Memo>(QStringLiteral("Wrapped"));
        memo.text = QStringLiteral("\U0001F69A").repeated(12);
        memo.stretch = true;
        memo.setGeometry(40, 0, width, 4);
        const QStringList texts = allTexts(*generate(report));
        ASSERT_FALSE(texts.isEmpty());
        QString wrapped;
        for (const QString& text : texts) {
            EXPECT_TRUE(QStringView(text).isValidUtf16()) << width;
            // The caption starts with "Caminhão" and each memo line with a truck, so a text that
            // begins the caption belongs to the label and the rest are memo lines. Joined in order
            // they must give back all 12 trucks.
            if (!trucks.startsWith(text)) wrapped += text;
        }
        EXPECT_EQ(wrapped, memo.text) << width;  // no character lost between lines
    }
}

TEST(ReportGenerator, ImageDrawnOnEveryPageIsStoredOnce) {
    TripReport t;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    auto& image = t.report.pageHeader.add<Image>(QStringLiteral("Logo"));
    image.setGeometry(150, 0, 20, 8);
    // The handler gives the image a deep copy, so the report never shares pixels with the local
    // logo. The header then draws it on each of the three pages.
    t.report.beforePrint = [&](Report&) { image.picture = logo.copy(); };
    t.carrier->newPage = true;
    for (const char* c : {"A", "B", "C"}) t.add(c, "Lins", 1, 1);
    auto doc = generate(t.report);
    EXPECT_EQ(doc->pageCount(), 3);
    EXPECT_EQ(doc->images().size(), 1u);
}

TEST(ReportGenerator, CancelledGenerationStopsAndStaysIncomplete) {
    TripReport t;
    t.carrier->newPage = true;
    for (int i = 0; i < 50; ++i) t.add(QByteArray::number(i).constData(), "Lins", 1, 1);
    // The document is made before generation starts, so that the callback can look at the pages as
    // they are added; left alone, the run would give 50 pages, one per carrier.
    auto doc = makeDocument(t.report);
    GenerationObserver observer;
    observer.cancelled = [&] { return doc->pageCount() >= 3; };
    // Cancelling is reported by the result and not by an exception, and the three pages already
    // made stay in the document.
    EXPECT_FALSE(generate(t.report, *doc, observer));
    EXPECT_EQ(doc->pageCount(), 3);
    EXPECT_FALSE(doc->complete());
    // In a text, \x01 stands for the page number and \x02 for the page total. The last argument
    // says that the document is not complete, so the total is shown as dots and not as 3.
    EXPECT_EQ(resolvePageTokens(QStringLiteral("Página \x01 de \x02"), 1, 3, false),
              "Página 1 de ...");
}

// The page store gives back every item as written: text of any script and length, numbers,
// flags, lines, shapes and images, also after a trip through an archive file.
TEST(ReportGenerator, PageItemsReadBackAsWrittenAlsoFromAnArchive) {
    Document doc(297, 210, QStringLiteral("Itens"));
    doc.addFont(FontSpec{});
    doc.addFont(FontSpec{QStringLiteral("DejaVu Sans"), 7.5, true, true, true});
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    doc.addImage(picture);
    // The long text has its only non-ASCII character at the very end, so a store that judged a
    // text by its beginning would damage it. The last text holds raw page tokens, which must come
    // back unresolved.
    const QString texts[] = {QStringLiteral("ASCII 123"), QStringLiteral("Município de São Paulo"),
                             QStringLiteral("Ωμέγα \U0001F69A caminhão"),
                             QString(20000, u'x') + QStringLiteral("ç"),
                             QStringLiteral("Página \x01 de \x02")};
    Page page;
    int n = 0;
    for (const QString& text : texts) {
        TextItem item;
        // The coordinates and widths in this test are multiples of a quarter, which binary
        // floating point holds exactly. They survive even a narrower storage type, so the checks
        // need no tolerance.
        item.box = QRectF(1.5 * n, 2.25, 30.5, 3.5);
        item.font = n % 2;
        item.color = 0xff102030u + static_cast<QRgb>(n);
        item.align = static_cast<HAlign>(n % 3);
        item.pageTokens = n == 4;
        item.pageFrame = n % 2 == 1;
        item.text = text;
        // One item only gets a number, and a negative one; the others must come back with the
        // number still as it was by default.
        if (n == 1) item.number = -1234.5;
        page.items.emplace_back(item);
        ++n;
    }
    page.items.emplace_back(LineItem{QPointF(0, 1.25), QPointF(280, 1.25), 0.5f, 0xff00ff00u});
    page.items.emplace_back(
        ShapeItem{QRectF(2, 3, 40, 5), ShapeType::Ellipse, 0xff0000ffu, 0.75f, 0x80ffff00u});
    page.items.emplace_back(ImageItem{QRectF(0, 0, 42.5, 15.25), 0});
    doc.appendPage(page);
    // An empty page between two equal ones checks that the position of a page does not depend on
    // its neighbour having items.
    doc.appendPage(Page{});
    doc.appendPage(page);
    doc.finish();

    // A failing ASSERT leaves only this lambda, which must therefore return nothing; the test
    // itself goes on after it.
    const auto same = [&](const Document& d) {
        ASSERT_EQ(d.pageCount(), 3);
        EXPECT_TRUE(d.page(1).items.empty());
        for (int index : {0, 2}) {
            const Page back = d.page(index);
            ASSERT_EQ(back.items.size(), page.items.size());
            for (size_t i = 0; i < page.items.size(); ++i) {
                const PageItem& a = page.items[i];
                const PageItem& b = back.items[i];
                // The kinds must be equal before std::get is used below, as it throws when the
                // variant holds another type.
                ASSERT_EQ(a.index(), b.index()) << i;
                if (const auto* t = std::get_if<TextItem>(&a)) {
                    const auto& u = std::get<TextItem>(b);
                    EXPECT_EQ(u.text, t->text) << i;
                    EXPECT_EQ(u.box, t->box);
                    EXPECT_EQ(u.font, t->font);
                    EXPECT_EQ(u.color, t->color);
                    EXPECT_EQ(u.align, t->align);
                    EXPECT_EQ(u.pageTokens, t->pageTokens);
                    EXPECT_EQ(u.pageFrame, t->pageFrame);
                    EXPECT_EQ(u.number, t->number);
                } else if (const auto* l = std::get_if<LineItem>(&a)) {
                    const auto& m = std::get<LineItem>(b);
                    EXPECT_EQ(m.from, l->from);
                    EXPECT_EQ(m.to, l->to);
                    EXPECT_EQ(m.widthMm, l->widthMm);
                    EXPECT_EQ(m.color, l->color);
                } else if (const auto* s = std::get_if<ShapeItem>(&a)) {
                    const auto& r = std::get<ShapeItem>(b);
                    EXPECT_EQ(r.box, s->box);
                    EXPECT_EQ(r.shape, s->shape);
                    EXPECT_EQ(r.pen, s->pen);
                    EXPECT_EQ(r.penWidthMm, s->penWidthMm);
                    EXPECT_EQ(r.brush, s->brush);
                } else {
                    EXPECT_EQ(std::get<ImageItem>(b).box, std::get<ImageItem>(a).box);
                    EXPECT_EQ(std::get<ImageItem>(b).image, std::get<ImageItem>(a).image);
                }
            }
        }
    };
    same(doc);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("items.raf"));
    doc.saveArchive(path);
    const auto reopened = Document::openArchive(path);
    same(*reopened);
    EXPECT_EQ(reopened->fonts(), doc.fonts());
    EXPECT_EQ(reopened->title(), QStringLiteral("Itens"));
}

// An archive is written whole or not at all: pages that can no longer be read from the page
// file give an error and leave no archive behind.
TEST(ReportGenerator, ArchiveOfAPageFileThatLostPagesIsRefused) {
    QTemporaryDir spoolDir;
    // The variable has to be set before the Document exists, because the page file is created in
    // this directory and is looked for there below.
    const testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(spoolDir.path()));
    Document doc(210, 297);
    doc.addFont(FontSpec{});
    Page page;
    TextItem text;
    text.text = QStringLiteral("linha");
    page.items.emplace_back(text);
    for (int i = 0; i < 3; ++i) doc.appendPage(page);
    doc.finish();
    // the page file has no name: it is cut through this process's descriptor of it
    int spool = -1;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // The link of a file without a name points to its old path with a suffix, so its target does
    // not exist: QDir::System is what lists such broken links, and only the start of the path is
    // compared.
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)).startsWith(spoolDir.path() + u'/'))
            spool = fd.toInt();
    // Still -1 means that no descriptor leads into the directory. Stopping here keeps the calls
    // below from working on an invalid descriptor.
    ASSERT_GE(spool, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(spool, &st), 0);
    // The cut goes through the descriptor the document itself uses, so it still believes in three
    // pages while the second half of their bytes is gone.
    ASSERT_EQ(::ftruncate(spool, st.st_size / 2), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.raf"));
    EXPECT_THROW(doc.saveArchive(path), Error);
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace report
