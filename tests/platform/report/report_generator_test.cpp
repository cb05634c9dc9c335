// Generation: band order, groups, sums and counts with their resets, events and rules,
// stretching, pagination and the awkward inputs (no rows, NULLs, huge values, long memos).
#include <gtest/gtest.h>

#include "report/generator.h"
#include "report_test_support.h"

namespace report {
namespace {

using test::allTexts;
using test::pageTexts;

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
    MemoryPipeline trips{QStringLiteral("Trips"), tripFields()};
    Report report{QStringLiteral("Trips")};
    Group* carrier = nullptr;
    Group* city = nullptr;

    TripReport() {
        report.pipeline = &trips;
        report.settings.paperWidth = 210;
        report.settings.paperHeight = 150;
        report.settings.margins = {5, 5, 5, 5};
        report.pageHeader.height = 10;
        auto& title = report.pageHeader.add<Label>(QStringLiteral("Title"));
        title.caption = QStringLiteral("Trips");
        title.setGeometry(0, 0, 100, 6);
        report.pageFooter.height = 6;
        auto& page = report.pageFooter.add<SystemVariable>(QStringLiteral("Page"));
        page.setGeometry(100, 0, 100, 5);
        page.alignment = HAlign::Right;

        carrier = &report.addGroup(QStringLiteral("Carrier"), QStringLiteral("CARRIER"));
        carrier->header.height = 6;
        field(carrier->header, "CarrierName", "CARRIER", 0);
        city = &report.addGroup(QStringLiteral("City"), QStringLiteral("CITY"));
        city->header.height = 5;
        field(city->header, "CityName", "CITY", 5);

        report.detail.height = 5;
        field(report.detail, "Heads", "HEADS", 60).displayFormat = QStringLiteral("#,0;-#,0");
        field(report.detail, "Value", "VALUE", 90).displayFormat = QStringLiteral("#,0.00;-#,0.00");

        city->footer.height = 5;
        field(city->footer, "LastCity", "CITY", 5);
        sum(city->footer, "CitySum", "City", 90);
        carrier->footer.height = 5;
        sum(carrier->footer, "CarrierSum", "Carrier", 90);
        auto& count = carrier->footer.add<Calc>(QStringLiteral("CarrierCount"));
        count.calcKind = CalcKind::Count;
        count.resetGroup = QStringLiteral("Carrier");
        count.setGeometry(130, 0, 20, 5);
        count.displayFormat = QStringLiteral("#,0;-#,0");

        report.summary.height = 5;
        sum(report.summary, "Total", QString(), 90);
    }

    DBText& field(Band& band, const char* name, const char* fieldName, double left) {
        auto& t = band.add<DBText>(QString::fromLatin1(name));
        t.field = QString::fromLatin1(fieldName);
        t.setGeometry(left, 0, 30, 4);
        return t;
    }
    Calc& sum(Band& band, const char* name, const QString& reset, double left) {
        auto& c = band.add<Calc>(QString::fromLatin1(name));
        c.field = QStringLiteral("VALUE");
        c.resetGroup = reset;
        c.displayFormat = QStringLiteral("#,0.00;-#,0.00");
        c.setGeometry(left, 0, 30, 4);
        return c;
    }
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
    t.carrier->footer.beforePrint = [&](Band&) {
        footerSeen << t.report.fieldValue(QStringLiteral("CITY")).toString();
    };
    auto doc = generate(t.report);
    ASSERT_EQ(doc->pageCount(), 1);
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

TEST(ReportGenerator, NewPagePerGroupIsSwitchedByARuleBeforeThePageHeader) {
    for (const char* flag : {"S", "N"}) {
        TripReport t;
        for (const char* c : {"Alfa", "Beta", "Gama"})
            t.trips.addRow({QString::fromLatin1(c), QStringLiteral("Lins"), qint64(1), 1.0,
                            QVariant(), QVariant(), QString::fromLatin1(flag)});
        t.report.addRule(QStringLiteral("PageBreak"), t.report.pageHeader, [&t](Report& r) {
            t.carrier->newPage = r.fieldValue(QStringLiteral("BREAK")).toString() == u"S";
        });
        auto doc = generate(t.report);
        if (QLatin1String(flag) == QLatin1String("S")) {
            ASSERT_EQ(doc->pageCount(), 3);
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
    for (int i = 0; i < 60; ++i) t.add("Alfa", "Lins", i + 1, 1);
    auto doc = generate(t.report);
    ASSERT_GT(doc->pageCount(), 2);
    for (int p = 0; p < doc->pageCount(); ++p)
        EXPECT_EQ(pageTexts(*doc, p).value(1), "Alfa") << "page " << p + 1;
}

TEST(ReportGenerator, EmptyPipelineGivesOnePageWithHeaderSummaryAndFooter) {
    TripReport t;
    bool detailPrinted = false;
    t.report.detail.beforePrint = [&](Band&) { detailPrinted = true; };
    auto doc = generate(t.report);
    ASSERT_EQ(doc->pageCount(), 1);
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
    for (int i = 0; i < 30; ++i) {
        if (i % 2)
            t.trips.addRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant()});
        else
            t.trips.addRow({QStringLiteral("Alfa"), QStringLiteral("Lins"),
                            std::numeric_limits<qint64>::max(), 1e300, QStringLiteral("ok"),
                            QDateTime(QDate(9999, 12, 31), QTime(23, 59)), QStringLiteral("N")});
    }
    int details = 0;
    t.report.detail.beforePrint = [&](Band&) { ++details; };
    auto doc = generate(t.report);
    EXPECT_EQ(details, 30);
    const QStringList texts = allTexts(*doc);
    EXPECT_EQ(texts.count(QStringLiteral("ok")), 15);
    // the huge sums are printed, clipped to their boxes
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& s) {
        return s.startsWith(QStringLiteral("1.000.000"));
    }));
    EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de %1").arg(doc->pageCount())));
}

TEST(ReportGenerator, LongMemoStretchesItsBandAcrossPagesAndKeepsEveryWord) {
    TripReport t;
    auto& note = t.report.detail.add<Memo>(QStringLiteral("Note"));
    note.field = QStringLiteral("NOTE");
    note.stretch = true;
    note.setGeometry(0, 5, 120, 4);
    auto& below = t.report.detail.add<Label>(QStringLiteral("Below"));
    below.caption = QStringLiteral("END-OF-ROW");
    below.setGeometry(0, 9, 30, 4);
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
        double lastMemoBottom = 0, labelTop = -1;
        for (const PageItem& item : doc->page(p).items) {
            const auto* text = std::get_if<TextItem>(&item);
            if (!text) continue;
            if (text->text.startsWith(QStringLiteral("palavra")))
                lastMemoBottom = std::max(lastMemoBottom, text->box.bottom());
            if (text->text == u"END-OF-ROW" && labelTop < 0) labelTop = text->box.top();
        }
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
    bottom.setGeometry(0, 240, 30, 4);
    for (int i = 0; i < 3; ++i) t.add("Alfa", "Lins", i + 1, 1);
    auto doc = generate(t.report);
    const QStringList texts = allTexts(*doc);
    EXPECT_EQ(texts.count(QStringLiteral("BOTTOM")), 3);
    for (const char* heads : {"1", "2", "3"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(heads)));
    for (int p = 0; p < doc->pageCount(); ++p)
        for (const PageItem& item : doc->page(p).items)
            if (const auto* text = std::get_if<TextItem>(&item); text && !text->pageFrame) {
                EXPECT_LE(text->box.bottom(), 150 - 5 - 6 + 1e-3) << text->text.toStdString();
            }
}

TEST(ReportGenerator, HeaderAndFooterLeavingNoRoomIsAnError) {
    TripReport t;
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
    auto& net = child.summary.add<Variable>(QStringLiteral("Net"));
    net.setGeometry(40, 0, 30, 4);
    net.displayFormat = QStringLiteral("#,0.00;-#,0.00");
    auto& entrySum = child.summary.add<Calc>(QStringLiteral("EntrySum"));
    entrySum.field = QStringLiteral("V");
    entrySum.setGeometry(80, 0, 30, 4);
    child.addRule(QStringLiteral("NetValue"), child.summary, [&](Report& r) {
        r.find<Variable>(QStringLiteral("Net"))->value =
            r.find<Calc>(QStringLiteral("EntrySum"))->value() +
            t.report.find<Calc>(QStringLiteral("CarrierSum"))->value();
    });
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
    t.report.summary.beforePrint = [&](Band&) { region.visible = false; };

    auto doc = generate(t.report);
    const QStringList texts = pageTexts(*doc, 0);
    EXPECT_EQ(texts.count(QStringLiteral("Entries of")), 2);
    const qsizetype alfa1 = texts.indexOf(QStringLiteral("Alfa-1"));
    const qsizetype beta = texts.indexOf(QStringLiteral("Beta"));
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
    grow.setGeometry(100, 5, 5, 4);
    auto& clipped = t.report.summary.add<Label>(QStringLiteral("Clipped"));
    clipped.caption = QStringLiteral("a rather long caption");
    clipped.setGeometry(120, 5, 5, 4);
    auto doc = generate(t.report);
    const auto afterItem = test::findText(*doc, 0, QStringLiteral("AFTER"));
    const auto besideItem = test::findText(*doc, 0, QStringLiteral("BESIDE"));
    ASSERT_TRUE(afterItem && besideItem);
    EXPECT_GT(afterItem->box.top() - besideItem->box.top(), 8.0);  // memo wraps to >2 lines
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

TEST(ReportGenerator, ImageDrawnOnEveryPageIsStoredOnce) {
    TripReport t;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    auto& image = t.report.pageHeader.add<Image>(QStringLiteral("Logo"));
    image.setGeometry(150, 0, 20, 8);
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
    auto doc = makeDocument(t.report);
    GenerationObserver observer;
    observer.cancelled = [&] { return doc->pageCount() >= 3; };
    EXPECT_FALSE(generate(t.report, *doc, observer));
    EXPECT_EQ(doc->pageCount(), 3);
    EXPECT_FALSE(doc->complete());
    EXPECT_EQ(resolvePageTokens(QStringLiteral("Página \x01 de \x02"), 1, 3, false),
              "Página 1 de ...");
}

}  // namespace
}  // namespace report
