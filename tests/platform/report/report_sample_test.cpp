// An engine sample, not the freight report (that is plugin/reports/freight_purchase/).
// The sample layout over SQLite queries: two group levels, sums with and without reset, a
// variable computed in a group footer, a sub-report re-queried in each carrier footer, two
// regions side by side in the summary, a stretching memo, "page N of M" and a new page per
// carrier switched by a rule. Read back as PDF text, as a rendered page, as an archive in the
// viewer and as a spreadsheet.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <cmath>

#include "db/db.h"
#include "report/generator.h"
#include "report/output_target.h"
#include "report/print.h"
#include "report/viewer.h"
#include "report_test_support.h"
#include "test_server.h"
#include "text/format.h"

namespace report {
namespace {

// In alphabetical order, so that the query's "order by transportadora" yields them in index order
// and the carrier at index c lands on page c + 1 when each starts a page. The index is also added
// to every trip value, which gives the three carriers different totals.
const char* const kCarriers[] = {"Alfa Transportes", "Beta Cargas", "Gama Fretes"};

// Trips and entries in the scratch server.
void fillServer(dbtest::ScratchServer& server) {
    server.define(QStringLiteral(
        "CREATE TABLE APP.VIAGEM(TRANSPORTADORA VARCHAR2(40), TIPO VARCHAR2(20), "
        "PLACA VARCHAR2(8), MACHOS NUMBER(10), FEMEAS NUMBER(10), VALOR NUMBER(15,2), "
        "OBS VARCHAR2(4000), QUEBRA VARCHAR2(1), RESUMO VARCHAR2(1))"));
    server.define(QStringLiteral(
        "CREATE TABLE APP.LANCAMENTO(TRANSPORTADORA VARCHAR2(40), DESCRICAO VARCHAR2(40), "
        "VALOR NUMBER(15,2))"));
    for (int c = 0; c < 3; ++c) {
        // Even i are "Carreta" and odd i "Truck", 12 trips of each per carrier. The values are
        // 1000 + 10 i + c, the expected totals in the tests are computed from this formula, and so
        // a change here changes those numbers too. Only trip 3 has a long observation.
        for (int i = 0; i < 24; ++i) {
            const QString obs = i == 3 ? QStringLiteral(
                                             "Observação longa que quebra em várias linhas para "
                                             "mostrar o memo esticando a banda de detalhe sem "
                                             "perder nenhuma palavra do texto original.")
                                       : QString();
            // The first arg() call replaces %1 and %2 in one pass. Each later call fills the
            // lowest marker still left, so the calls have to stay in the order of the marker
            // numbers.
            server.exec(
                QStringLiteral("INSERT INTO APP.VIAGEM VALUES('%1', '%2', 'ABC%3', %4, "
                               "%5, %6, '%7', 'S', 'S')")
                    .arg(QString::fromUtf8(kCarriers[c]), i % 2 ? u"Truck"_qs : u"Carreta"_qs)
                    .arg(1000 + i)
                    .arg(i % 3 == 0 ? 0 : 10 + i)
                    .arg(i % 4)
                    .arg(1000.0 + 10 * i + c, 0, 'f', 2)
                    .arg(obs));
        }
    }
    // Alfa gets a negative entry, Gama a positive one and Beta none, so the sub-report meets a
    // deduction, an addition and an empty query.
    server.exec(
        QStringLiteral("INSERT INTO APP.LANCAMENTO VALUES('Alfa Transportes', "
                       "'Adiantamento', -500)"));
    server.exec(QStringLiteral("INSERT INTO APP.LANCAMENTO VALUES('Gama Fretes', 'Bônus', 250.5)"));
}

DBText& text(ComponentList& band, const QString& field, double left, double width,
             HAlign align = HAlign::Left, const QString& format = QString()) {
    auto& t = band.add<DBText>(QStringLiteral("db") + field);
    t.field = field;
    t.setGeometry(left, 0.3, width, 3.5);
    t.font.pointSize = 7;
    t.alignment = align;
    t.displayFormat = format;
    return t;
}

// The height follows the font size: 8 pt gives 3.6 mm and 14 pt gives 6.3 mm. A point is about
// 0.353 mm, so 0.45 leaves some room around a single line.
Label& label(ComponentList& band, const QString& caption, double left, double top, double width,
             double pt = 8, bool bold = false, HAlign align = HAlign::Left) {
    auto& l = band.add<Label>(QStringLiteral("lb") + caption);
    l.caption = caption;
    l.setGeometry(left, top, width, pt * 0.45);
    l.font.pointSize = pt;
    l.font.bold = bold;
    l.alignment = align;
    return l;
}

// The name takes the number of components already in the band, which keeps several rules in one
// band apart: the page header gets "line2" and "line11". It is not unique across bands, as the
// carrier footer, the summary and the page footer each have a "line0".
Line& line(ComponentList& band, double top, double width) {
    auto& l = band.add<Line>(QStringLiteral("line%1").arg(band.components().size()));
    l.setGeometry(0, top, width, 0.5);
    return l;
}

// An empty reset name gives a total that runs through the whole report; a group name makes it
// restart with that group. The box is 22 mm wide, so callers choose left to meet a column's right
// edge: 153 + 22 = 175 is the edge of the VALOR column, 150 + 25.
Calc& sum(ComponentList& band, const QString& name, const QString& field, double left,
          const QString& reset, const QString& format) {
    auto& c = band.add<Calc>(name);
    c.field = field;
    c.resetGroup = reset;
    c.displayFormat = format;
    c.setGeometry(left, 1, 22, 3.5);
    c.font = {QStringLiteral("Arial"), 7, true};
    c.alignment = HAlign::Right;
    return c;
}

// The part after the semicolon is for negative values. The pattern uses comma for grouping and
// point for decimals, while the printed text has them the Brazilian way: 26760 becomes 26.760,00.
const QString F2 = QStringLiteral("#,0.00;-#,0.00");
const QString F0 = QStringLiteral("#,0;-#,0");

// The report points at the pipelines, and the pipelines are built on the queries. Members are
// destroyed in reverse order of declaration, so server, queries, pipelines and report have to stay
// declared in this order.
class ReportSample : public ::testing::Test {
protected:
    // The tables are filled before the first query opens. Only trips is opened here; entries is
    // opened by the carrier footer and summary by the analysis sub-report, when they are about to
    // print.
    void SetUp() override {
        fillServer(server);
        trips.setDatabaseName(QStringLiteral("Data_Base"));
        // The sort has to match the nesting of the groups, carrier outside and type inside. Rows
        // in another order would split a carrier or a type into several groups, each with a
        // partial total.
        trips.setSql({QStringLiteral("select * from app.viagem"),
                      QStringLiteral("order by transportadora, tipo, placa")});
        trips.open();
        entries.setDatabaseName(QStringLiteral("Data_Base"));
        entries.setSql({QStringLiteral("select descricao, valor from app.lancamento"),
                        QStringLiteral("where transportadora = :TRANSP")});
        summary.setDatabaseName(QStringLiteral("Data_Base"));
        // The 60000 is chosen above the freight of either type, so both results are negative:
        // 39.996 - 60.000 = -20.004 for Carreta and 40.356 - 60.000 = -19.644 for Truck.
        summary.setSql({QStringLiteral(
            "select tipo, count(*) viagens, sum(valor) valor, sum(machos) machos, "
            "sum(valor) - 60000 resultado from app.viagem group by tipo order by tipo")});
        build();
    }

    // Several callbacks set up here capture this or a reference to a component, and they run long
    // after build() has returned. The fixture and the components therefore have to stay at their
    // addresses until the last report is generated.
    void build() {
        Report& r = report;
        r.settings.paperWidth = 297.127;
        r.settings.paperHeight = 210.079;
        r.settings.orientation = Orientation::Landscape;
        r.settings.margins = {6.35, 8.89, 7.62, 6.35};
        r.pipeline = &tripsPipeline;
        // Read once, after paper size, orientation and margins are set. Rules and right-hand texts
        // take their place from this value and would not follow a later change of the settings.
        const double width = r.bodyWidth();

        // page header: logo, title, headings over a light-yellow freight box
        Band& h = r.pageHeader;
        h.height = 30;
        // Left without a picture here; the report's beforePrint fills it in at the start of a run.
        auto& logo = h.add<Image>(QStringLiteral("ppLogo"));
        logo.setGeometry(0, 0, 42.9, 15.3);
        label(h, QStringLiteral("Fretes sobre Compras"), width - 100, 2, 100, 14, true,
              HAlign::Right);
        line(h, 17, width);
        // Added ahead of the "Valor Frete" heading, which lies on top of it. It spans 150 to 175
        // mm and has the colour of the VALOR cells in the detail band, so heading and column look
        // like one strip.
        auto& box = h.add<Shape>(QStringLiteral("freightBox"));
        box.setGeometry(150, 21, 25, 5);
        box.brush = QColor(255, 255, 128);
        box.penWidthPt = 0;
        // The frame runs from 98 to 148 mm and so encloses both head columns, M at 100 to 120 and
        // F at 125 to 145. "Quantidade" is centred over the same width.
        auto& frame = h.add<Shape>(QStringLiteral("headsFrame"));
        frame.setGeometry(98, 18, 50, 8);
        label(h, QStringLiteral("Quantidade"), 98, 18, 50, 7, true, HAlign::Center);
        label(h, QStringLiteral("Placa"), 0, 22, 20, 7, true);
        label(h, QStringLiteral("Observação"), 22, 22, 60, 7, true);
        label(h, QStringLiteral("M"), 100, 22, 20, 7, true, HAlign::Right);
        label(h, QStringLiteral("F"), 125, 22, 20, 7, true, HAlign::Right);
        label(h, QStringLiteral("Valor Frete"), 150, 22, 25, 7, true, HAlign::Right);
        line(h, 27, width);

        // Groups nest in the order they are added, so the carrier has to come before the type. The
        // pointer is kept because the page break rule changes this group while the report runs.
        carrier = &r.addGroup(QStringLiteral("Group2"), QStringLiteral("TRANSPORTADORA"));
        carrier->header.height = 5;
        label(carrier->header, QStringLiteral("Transportadora:"), 0, 0.5, 25, 8, true);
        text(carrier->header, QStringLiteral("TRANSPORTADORA"), 26, 60).font.bold = true;
        type = &r.addGroup(QStringLiteral("GroupType"), QStringLiteral("TIPO"));
        type->header.height = 4;
        text(type->header, QStringLiteral("TIPO"), 5, 40).font.italic = true;

        Band& d = r.detail;
        d.height = 4;
        text(d, QStringLiteral("PLACA"), 0, 20);
        // The 3.5 mm height is only the starting size. With stretch on, trip 3's observation wraps
        // within the 70 mm width and makes its detail band taller, while the other rows keep
        // theirs.
        auto& obs = d.add<Memo>(QStringLiteral("ppMemoObs"));
        obs.field = QStringLiteral("OBS");
        obs.stretch = true;
        obs.font.pointSize = 7;
        obs.setGeometry(22, 0.3, 70, 3.5);
        // Heads are 0 for every third trip and FEMEAS for every fourth, so both cells stay blank
        // on trips 0 and 12.
        text(d, QStringLiteral("MACHOS"), 100, 20, HAlign::Right).blankWhenZero = true;
        text(d, QStringLiteral("FEMEAS"), 125, 20, HAlign::Right).blankWhenZero = true;
        auto& value = text(d, QStringLiteral("VALOR"), 150, 25, HAlign::Right, F2);
        value.background = QColor(255, 255, 128);

        type->footer.height = 5;
        label(type->footer, QStringLiteral("Sub-total do tipo:"), 5, 1, 40, 7, true);
        // Restarts with the type, so Alfa prints 13.320,00 for Carreta and 13.440,00 for Truck,
        // which add up to its carrier total of 26.760,00.
        sum(type->footer, QStringLiteral("typeSum"), QStringLiteral("VALOR"), 153, u"GroupType"_qs,
            F2);

        // carrier footer: totals with reset, freight per head, the entries sub-report
        Band& cf = carrier->footer;
        cf.height = 12;
        line(cf, 0, width);
        label(cf, QStringLiteral("Sub-total:"), 0, 1, 20, 7, true);
        sum(cf, QStringLiteral("carrierHeads"), QStringLiteral("MACHOS"), 98, u"Group2"_qs, F0);
        sum(cf, QStringLiteral("carrierFreight"), QStringLiteral("VALOR"), 153, u"Group2"_qs, F2);
        // Counts rows and therefore needs no field. It restarts with the carrier and reaches 24
        // for each.
        auto& tripCount = cf.add<Calc>(QStringLiteral("carrierTrips"));
        tripCount.calcKind = CalcKind::Count;
        tripCount.resetGroup = QStringLiteral("Group2");
        tripCount.displayFormat = F0;
        tripCount.setGeometry(60, 1, 20, 3.5);
        auto& perHead = cf.add<Variable>(QStringLiteral("ppVariable1"));
        perHead.displayFormat = F2;
        perHead.alignment = HAlign::Right;
        perHead.setGeometry(178, 1, 22, 3.5);
        // Runs before each carrier footer prints. It reads the carrier's name from trips, so that
        // query must still give a row of the finished carrier, and it reads the two totals before
        // they restart. The entries are queried again here because the sub-report further down in
        // the same footer prints them.
        cf.beforePrint = [this](Band&) {
            entries.close();
            entries.paramByName(QStringLiteral("TRANSP"))
                .setAsString(trips.fieldByName(QStringLiteral("TRANSPORTADORA")).asString());
            entries.open();
            auto* v = report.find<Variable>(QStringLiteral("ppVariable1"));
            const double heads = report.find<Calc>(QStringLiteral("carrierHeads"))->value();
            const double freight = report.find<Calc>(QStringLiteral("carrierFreight"))->value();
            // The guard covers a carrier without heads, which would divide by zero. Rounding goes
            // through whole hundredths: 26760 / 352 = 76.0227, times 100 is 7602.27, rounded 7602,
            // printed as 76,02.
            v->value = heads > 0 ? std::round(freight / heads * 100) * 0.01 : 0.0;
        };
        auto& sub = cf.add<SubReport>(QStringLiteral("ppSubReport3"));
        sub.setGeometry(20, 6, 180, 5);
        Report& child = sub.child();
        child.pipeline = &entriesPipeline;
        child.title.height = 5;
        label(child.title, QStringLiteral("Lançamentos Avulsos"), 0, 0.5, 60, 9, true);
        child.detail.height = 4;
        text(child.detail, QStringLiteral("DESCRICAO"), 0, 60);
        text(child.detail, QStringLiteral("VALOR"), 60, 25, HAlign::Right, F2);
        child.summary.height = 4;
        label(child.summary, QStringLiteral("Valor Líquido"), 0, 0.3, 30, 8, true);
        auto& net = child.summary.add<Variable>(QStringLiteral("ppVariable3"));
        net.displayFormat = F2;
        net.alignment = HAlign::Right;
        net.setGeometry(60, 0.3, 25, 3.5);
        // Never shown; it only adds up the entries so that the rule below can read the total.
        auto& entrySum = child.summary.add<Calc>(QStringLiteral("entrySum"));
        entrySum.field = QStringLiteral("VALOR");
        entrySum.visible = false;
        // Here c is the sub-report, while report is the outer one, whose carrier total is needed
        // as well. That total must not have restarted yet when the rule runs. For Alfa the result
        // is -500 + 26.760 = 26.260,00, for Gama 250,50 + 26.808 = 27.058,50.
        child.addRule(QStringLiteral("net value"), child.summary, [this](Report& c) {
            c.find<Variable>(QStringLiteral("ppVariable3"))->value =
                c.find<Calc>(QStringLiteral("entrySum"))->value() +
                report.find<Calc>(QStringLiteral("carrierFreight"))->value();
        });

        // summary: totals without reset, then two regions side by side
        Band& s = r.summary;
        s.height = 12;
        line(s, 0, width);
        label(s, QStringLiteral("Total:"), 0, 1, 20, 7, true);
        // Without a reset group these run over all 72 trips: 3 * 352 = 1.056 heads and 80.352,00
        // of freight.
        sum(s, QStringLiteral("totalHeads"), QStringLiteral("MACHOS"), 98, QString(), F0);
        sum(s, QStringLiteral("totalFreight"), QStringLiteral("VALOR"), 153, QString(), F2);
        // Both regions start 6 mm down, the left one from 0 to 90 mm and the right one from 95 to
        // 275 mm, so their sub-reports print next to each other instead of one below the other.
        auto& left = s.add<Region>(QStringLiteral("ppRegion1"));
        left.setGeometry(0, 6, 90, 5);
        auto& metasSub = left.add<SubReport>(QStringLiteral("ppSubReport1"));
        metasSub.setGeometry(0, 0, 90, 5);
        metasSub.child().pipeline = &metas;
        metasSub.child().title.height = 5;
        label(metasSub.child().title, QStringLiteral("Metas"), 0, 0.5, 40, 10, true);
        metasSub.child().detail.height = 4;
        text(metasSub.child().detail, QStringLiteral("DESCRICAO"), 0, 40);
        text(metasSub.child().detail, QStringLiteral("MACHO"), 40, 20, HAlign::Right, F0);
        auto& right = s.add<Region>(QStringLiteral("ppRegion2"));
        right.setGeometry(95, 6, 180, 5);
        auto& analysis = right.add<SubReport>(QStringLiteral("ppSubReport2"));
        analysis.setGeometry(0, 0, 180, 5);
        Report& a = analysis.child();
        a.pipeline = &summaryPipeline;
        a.title.height = 5;
        label(a.title, QStringLiteral("Análise por Tipo de Frota"), 0, 0.5, 80, 10, true);
        a.detail.height = 4;
        text(a.detail, QStringLiteral("TIPO"), 0, 30);
        text(a.detail, QStringLiteral("VIAGENS"), 30, 15, HAlign::Right, F0);
        text(a.detail, QStringLiteral("RESULTADO"), 50, 30, HAlign::Right,
             QStringLiteral("#,0.00;(#,0.00)"));
        a.summary.height = 4;
        auto& result = a.summary.add<Calc>(QStringLiteral("resultSum"));
        result.field = QStringLiteral("RESULTADO");
        result.displayFormat = QStringLiteral("#,0.00;(#,0.00)");
        result.alignment = HAlign::Right;
        result.setGeometry(50, 0.3, 30, 3.5);
        // Sets the colour for both signs, so that red from an earlier evaluation does not stay on
        // a later positive sum.
        a.addRule(QStringLiteral("result colour"), a.summary, [](Report& c) {
            auto* sumResult = c.find<Calc>(QStringLiteral("resultSum"));
            sumResult->color = sumResult->value() < 0 ? Qt::red : Qt::black;
        });
        // The query is run when the sub-report prints, not in SetUp(). The counter lets the tests
        // tell one run from none when the region is hidden.
        analysis.onPrint = [this](SubReport&) {
            ++analysisRuns;
            summary.close();
            summary.open();
        };
        // Whichever trip is current at the end will do, as the tests give RESUMO the same value in
        // all rows. Hiding a region also keeps the sub-report inside it from running.
        s.beforePrint = [this, &left, &right](Band&) {
            const bool on = trips.fieldByName(QStringLiteral("RESUMO")).asString() == u"S";
            left.visible = right.visible = on;
        };

        // page footer: print time and page N of M
        Band& f = r.pageFooter;
        f.height = 5;
        line(f, 0, width);
        label(f, QStringLiteral("KESTRAVA Software"), 0, 1, 40, 8);
        auto& when = f.add<SystemVariable>(QStringLiteral("ppSystemVariable1"));
        when.what = SystemValue::PrintDateTime;
        // Minutes are written nn, because mm already stands for the month.
        when.displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
        when.setGeometry(120, 1, 40, 3.5);
        // Nothing is chosen in what, so it prints the default, which the PDF test expects as
        // "Página 1 de 4".
        auto& page = f.add<SystemVariable>(QStringLiteral("ppSystemVariable2"));
        page.alignment = HAlign::Right;
        page.setGeometry(width - 50, 1, 50, 3.5);

        // The flag is data, so it is read while the report runs. Tied to the page header, the rule
        // takes effect on the first page, before the second carrier could start.
        r.addRule(QStringLiteral("page break"), r.pageHeader, [this](Report& rep) {
            carrier->newPage = rep.fieldValue(QStringLiteral("QUEBRA")).toString() == u"S";
        });
        // Draws the logo once for a run, not once for each page. The page headers then share one
        // picture, and the PDF test relies on this when it expects a single image object.
        r.beforePrint = [&logo](Report&) {
            QImage picture(200, 70, QImage::Format_RGB32);
            picture.fill(QColor(20, 60, 140));
            QPainter p(&picture);
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("Arial"), 20, QFont::Bold));
            p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
            logo.picture = picture;
        };
        metas.addRow({QStringLiteral("Carreta"), qint64(40)});
        metas.addRow({QStringLiteral("Truck"), qint64(20)});
    }

    dbtest::ScratchServer server;
    db::Query trips, entries, summary;
    // Each pipeline works on the fixture's own query, so closing, changing and reopening a query
    // in a test or callback changes what the report reads.
    QueryPipeline tripsPipeline{QStringLiteral("Relatorio"), trips};
    QueryPipeline entriesPipeline{QStringLiteral("Descontos"), entries};
    QueryPipeline summaryPipeline{QStringLiteral("Resumo"), summary};
    // The targets come from memory, which puts a sub-report without any query next to one that has
    // a query.
    MemoryPipeline metas{QStringLiteral("Metas"),
                         {{"DESCRICAO", FieldType::String, 20}, {"MACHO", FieldType::Integer}}};
    Report report{QStringLiteral("Rpt_Relatorio")};
    Group* carrier = nullptr;
    Group* type = nullptr;
    int analysisRuns = 0;
    QTemporaryDir dir;
};

TEST_F(ReportSample, PdfHoldsTheExpectedValuesOnTheExpectedPages) {
    const QString pdf = test::artefactDir() + QStringLiteral("/sample.pdf");
    report.settings.deviceType = QStringLiteral("PDFFile");
    report.settings.outputFileName = pdf;
    ASSERT_TRUE(print(report));
    EXPECT_EQ(test::qpdfCheckFailure(pdf), QString());
    // one carrier per page as the rule says "S"; the summary does not fit the third page
    ASSERT_EQ(test::pdfPageCount(pdf), 4);
    // carriers with their own totals; sums in the group footers restart per carrier
    const QString p1 = test::pdfPageText(pdf, 1), p2 = test::pdfPageText(pdf, 2),
                  p3 = test::pdfPageText(pdf, 3), p4 = test::pdfPageText(pdf, 4);
    // Checking that the next carrier is absent is what proves the page break; its presence on page
    // 2 alone would not.
    EXPECT_TRUE(p1.contains(u"Alfa Transportes") && !p1.contains(u"Beta Cargas"));
    EXPECT_TRUE(p2.contains(u"Beta Cargas") && !p2.contains(u"Gama Fretes"));
    EXPECT_TRUE(p3.contains(u"Gama Fretes"));
    // Alfa: 24 trips of 1000 + 10 i: 24 * 1000 + 10 * 276 = 26.760,00; with -500 entries
    EXPECT_TRUE(p1.contains(u"26.760,00")) << p1.toStdString();
    EXPECT_TRUE(p1.contains(u"Adiantamento"));
    EXPECT_TRUE(p1.contains(u"26.260,00"));  // net value
    EXPECT_TRUE(p2.contains(u"26.784,00"));  // Beta: + 24 * 1
    EXPECT_TRUE(p3.contains(u"27.058,50"));  // Gama net: 26.808 + 250,50
    EXPECT_TRUE(p4.contains(u"80.352,00"));  // overall total, never reset
    // freight per head: Alfa's heads are 10 + i for the 16 trips i not divisible by 3, 352 in
    // all; 26.760,00 / 352 = 76,0227...
    EXPECT_TRUE(p1.contains(u"76,02")) << p1.toStdString();
    // summary regions: the targets and the analysis with its negative result in parentheses
    EXPECT_TRUE(p4.contains(u"Metas") && p4.contains(u"Análise por Tipo de Frota"));
    // Carreta has the trips with even i, whose sum is 132: 12 * 1000 + 10 * 132 + 12 c gives
    // 13.320, 13.332 and 13.344 for the three carriers, together 39.996.
    EXPECT_TRUE(p4.contains(u"(20.004,00)"));  // Carreta: 39.996 - 60.000
    // Truck adds 40.356 - 60.000 = -19.644 to the -20.004 of Carreta.
    EXPECT_TRUE(p4.contains(u"(39.648,00)"));  // the result sum, red (see the rendered page)
    // Finding the total for "page N of M" must not run the report a second time, which would query
    // the analysis twice.
    EXPECT_EQ(analysisRuns, 1);
    // stretching memo: every word of the long observation is there
    EXPECT_TRUE(p1.contains(u"Observação longa") && p1.contains(u"palavra do texto original."));
    EXPECT_TRUE(p1.contains(u"Página 1 de 4"));
    EXPECT_TRUE(p4.contains(u"Página 4 de 4"));
    // fonts are embedded, as tagged subsets with Unicode maps: three Liberation faces (about
    // 140 KB each in full) fit in a far smaller file
    const QString fonts = test::run(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(u"LiberationSans")) << fonts.toStdString();
    // The first two lines of pdffonts are its column heads and a ruler.
    for (const QString& row : fonts.split(u'\n').mid(2))
        if (!row.trimmed().isEmpty()) {
            // embedded subsets; the report's texts are all in WinAnsi
            EXPECT_TRUE(row.contains(u"TrueType          WinAnsi          yes yes no"))
                << row.toStdString();
        }
    EXPECT_LT(QFileInfo(pdf).size(), 100 * 1024);
    // the logo drawn on each of the three pages is one image object
    const QString images = test::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QSet<QString> objects;
    int uses = 0;
    for (const QString& row : images.split(u'\n').mid(2)) {
        const QStringList cols = row.split(u' ', Qt::SkipEmptyParts);
        // Column 10 of pdfimages is the object number; shorter rows, such as the empty last one,
        // have none.
        if (cols.size() > 11) {
            ++uses;
            objects.insert(cols[10]);
        }
    }
    // The page header repeats on all four pages, the summary page included, so the logo is used
    // four times while the set keeps one object.
    EXPECT_EQ(uses, 4);
    EXPECT_EQ(objects.size(), 1) << images.toStdString();

    // a rendered first page to look at
    const QString png = test::artefactDir() + QStringLiteral("/sample-page1");
    // With -singlefile pdftoppm adds only ".png" to the given name and no page number, which is
    // the name checked next.
    test::run(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
               QStringLiteral("-singlefile"), pdf, png});
    EXPECT_TRUE(QFile::exists(png + QStringLiteral(".png")));
}

TEST_F(ReportSample, RulesSwitchThePageBreakAndTheSummaryRegionsOff) {
    // SetUp() has already opened trips, so the query has to be closed and opened again to see the
    // new flags.
    server.exec(QStringLiteral("UPDATE APP.VIAGEM SET QUEBRA = 'N', RESUMO = 'N'"));
    trips.close();
    trips.open();
    auto doc = generate(report);
    // One page fewer than with the breaks. Beta now starts on the first page, right after Alfa.
    EXPECT_EQ(doc->pageCount(), 3);  // carriers follow each other
    EXPECT_TRUE(test::pageTexts(*doc, 0).contains(QStringLiteral("Beta Cargas")));
    const QStringList texts = test::allTexts(*doc);
    EXPECT_TRUE(texts.contains(QStringLiteral("80.352,00")));  // totals line still prints
    EXPECT_FALSE(texts.contains(QStringLiteral("Metas")));
    EXPECT_EQ(analysisRuns, 0);  // hidden region: the analysis is not queried
}

TEST_F(ReportSample, ArchiveReopenedInTheViewerShowsTheSamePages) {
    auto original = std::shared_ptr<Document>(generate(report));
    const QString archive = dir.filePath(QStringLiteral("sample.raf"));
    original->saveArchive(archive);
    PageViewer first, second;
    first.setDocument(original);
    second.openArchive(archive);
    ASSERT_EQ(second.pageCount(), original->pageCount());
    for (int page = 1; page <= original->pageCount(); ++page) {
        // Both viewers draw at the same scale and the images are compared pixel for pixel, so a
        // shift or a changed colour in the archive fails the test as well as a lost item.
        const QImage a = first.renderPage(page, 1.0), b = second.renderPage(page, 1.0);
        EXPECT_EQ(a, b) << "page " << page;
    }
    EXPECT_EQ(test::allTexts(*original), test::allTexts(*second.document()));
    // Cutting the file comes last, since the comparisons above need it whole.
    QFile::resize(archive, QFileInfo(archive).size() / 2);
    EXPECT_THROW(Document::openArchive(archive), Error);  // a truncated archive is refused
}

TEST_F(ReportSample, SpreadsheetKeepsNumbersInANamedWorksheet) {
    const QString xlsx = dir.filePath(QStringLiteral("sample.xlsx"));
    report.settings.deviceType = QStringLiteral("XLSXFile");
    report.settings.outputFileName = xlsx;
    ASSERT_TRUE(print(report));
    // An xlsx file is a zip archive, so Python's zipfile is enough to read its parts. The shared
    // strings are optional; without them an empty line is printed and the script does not fail.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print(z.read('xl/workbook.xml').decode())\n"
        "print(z.read('xl/worksheets/sheet1.xml').decode())\n"
        "print(z.read('xl/sharedStrings.xml').decode() if 'xl/sharedStrings.xml' in z.namelist() "
        "else '')\n"
        "print(z.read('docProps/core.xml').decode())\n");
    const QString xml = test::run(QStringLiteral("python3"), {QStringLiteral("-c"), script, xlsx});
    EXPECT_TRUE(xml.contains(u"<sheet name=\"Report\"")) << xml.left(400).toStdString();
    // The bare 80352 shows that the cell holds the value; the formatted text 80.352,00 could not
    // be calculated with.
    EXPECT_TRUE(xml.contains(u"<v>80352</v>"));  // the overall total as a number
    EXPECT_TRUE(xml.contains(u"Alfa Transportes"));
    EXPECT_TRUE(xml.contains(u"<dc:title>Report</dc:title>"));
    EXPECT_EQ(xml.count(u"Fretes sobre Compras"), 1);  // page header once
    EXPECT_FALSE(xml.contains(u"Página"));             // no page footers
}

TEST_F(ReportSample, DeclaredPipelineFieldsConvertTheQueryValues) {
    // Declared types win over the column types: the numeric VALOR arrives as a string and MACHOS
    // as a double. A declared name without a column gives a null value and no error.
    QueryPipeline declared(QStringLiteral("Declared"), trips,
                           {{"VALOR", FieldType::String, 12, HAlign::Right},
                            {"MACHOS", FieldType::Float},
                            {"NO_SUCH_COLUMN", FieldType::Integer}});
    declared.first();
    EXPECT_EQ(declared.fieldCount(), 3);
    EXPECT_EQ(declared.field(0).alignment, HAlign::Right);
    EXPECT_EQ(declared.value(0).typeId(), QMetaType::QString);
    EXPECT_EQ(declared.value(1).typeId(), QMetaType::Double);
    EXPECT_TRUE(declared.value(2).isNull());
    // fields from the columns: numbers right-aligned, text left
    EXPECT_EQ(tripsPipeline.fieldCount(), 9);
    // Looked up in lower case on purpose: field names match without regard to case.
    const int value = tripsPipeline.fieldIndex(QStringLiteral("valor"));
    ASSERT_GE(value, 0);
    EXPECT_EQ(tripsPipeline.field(value).alignment, HAlign::Right);
    // a unidirectional query cannot step back: the footers are served from a copy of the row
    trips.close();
    // Set between close and open, so that the reopened query reads forwards only. The totals must
    // come out as they do with a query that can step back.
    trips.setUniDirectional(true);
    trips.open();
    auto doc = generate(report);
    const QStringList texts = test::allTexts(*doc);
    EXPECT_TRUE(texts.contains(QStringLiteral("26.760,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("80.352,00")));
}

TEST_F(ReportSample, DevicesAreChosenByName) {
    // Written in lower case to show that device names are matched without regard to case.
    report.settings.deviceType = QStringLiteral("archivefile");
    report.settings.archiveFileName = dir.filePath(QStringLiteral("out.raf"));
    ASSERT_TRUE(print(report));
    EXPECT_EQ(Document::openArchive(report.settings.archiveFileName)->pageCount(), 4);
    // The device and file name stay as they were, so the refusal can only come from this switch.
    report.settings.allowPrintToArchive = false;
    EXPECT_THROW(print(report), Error);
    // An unknown device is an error and does not fall back to another one.
    report.settings.deviceType = QStringLiteral("Fax");
    EXPECT_THROW(print(report), Error);
    report.settings.deviceType = QStringLiteral("Printer");
    report.settings.showPrintDialog = true;
    // Stands in for the user pressing cancel: print() then returns false and does not throw,
    // unlike the two cases above.
    setPrintDialog([](PrintSetup&) { return false; });
    EXPECT_FALSE(print(report));  // cancelled in the print dialog
    // The dialog is set for the whole process, so it is removed again to keep it from answering
    // for later tests.
    setPrintDialog({});
}

TEST(ReportPaths, OnlyTheMacroIsRewritten) {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The macro is found in any case, and only the backslash directly after it turns into a slash.
    // Further backslashes stay, as does a path without the macro, because a backslash is a legal
    // character in a file name here.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("($MyDocuments)\\Report.pdf"), docs + QStringLiteral("/Report.pdf")},
        {QStringLiteral("($mydocuments)\\a\\b.raf"), docs + QStringLiteral("/a\\b.raf")},
        {QStringLiteral("/tmp/x\\y.pdf"), QStringLiteral("/tmp/x\\y.pdf")},
        {QStringLiteral("($MyDocuments)"), docs},
    };
    for (const auto& [path, expanded] : cases)
        EXPECT_EQ(expandPathMacros(path), expanded) << path.toStdString();
}

}  // namespace
}  // namespace report
