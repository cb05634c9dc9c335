// The generated pages' geometry, read from the engine's display lists: headings over their
// values, no overlapping texts, everything inside the margins, "Página N de M" on every page.
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "report/output.h"
#include "report/units.h"
#include "report_fixture.h"

namespace report_test {
namespace {

using report::TextItem;

// Horizontal extent (mm) of the text as drawn: measured in its font, placed by its alignment
// and clipped at its box.
std::pair<double, double> drawnExtent(const report::Document& document, const TextItem& t,
                                      const QString& text) {
    // The advance comes in pixels at 100 points, so it is scaled to the real size and then to
    // millimetres. An advance of 1000 at 96 dpi in a 7 point face gives 1000 * 7 / 100 * 25.4 /
    // 96, about 18.5 mm.
    const report::FontSpec& face = document.fonts().at(t.font);
    QFont font(face.family);
    font.setPointSizeF(100);  // measured large and scaled, for precision
    font.setBold(face.bold);
    font.setItalic(face.italic);
    const double width = QFontMetricsF(font).horizontalAdvance(text) * face.pointSize / 100 *
                         report::units::kMmPerInch / QFontMetricsF(font).fontDpi();
    // In a box from 10 to 30, a text 8 wide runs from 10 to 18 when left-aligned, 22 to 30 when
    // right-aligned and 16 to 24 when centred. A right-aligned text 25 wide would start at 5 and
    // is clipped to 10.
    double left = t.box.left();
    if (t.align == report::HAlign::Right)
        left = t.box.right() - width;
    else if (t.align == report::HAlign::Center)
        left = t.box.center().x() - width / 2;
    return {std::max(left, t.box.left()), std::min(left + width, t.box.right())};
}

// Takes the page counted from 0 and resolves the tokens for page + 1, so the measured text is the
// one a reader sees and not the raw token.
QString shown(const report::Document& document, const TextItem& t, int page) {
    return t.pageTokens ? report::resolvePageTokens(t.text, page + 1, document.pageCount(), true)
                        : t.text;
}

// Gives copies in display list order. Pointers into the returned vector therefore hold as long as
// the vector does, which HeadingsAlignWithTheirColumns relies on.
std::vector<TextItem> textsOf(const report::Document& document, int page) {
    std::vector<TextItem> texts;
    for (const auto& item : document.page(page).items)
        if (const auto* t = std::get_if<TextItem>(&item)) texts.push_back(*t);
    return texts;
}

class ReportLayout : public FreightReport {};

// Checked on a run that uses every band: summary on, a page per carrier.
TEST_F(ReportLayout, PagesKeepTheirGeometry) {
    for (const bool quebra : {false, true}) {
        SCOPED_TRACE(quebra ? "page break" : "no page break");
        auto document = generate(marco(true, quebra));
        const auto& settings = dados.Rpt_Relatorio.settings;
        // The printable area in millimetres, with its origin at the page's corner and not at the
        // margins. For the paper of this layout it is 297.127 - 7.62 - 6.35 = 283.157 wide and
        // 210.079 - 6.35 - 8.89 = 194.839 high.
        const QRectF body(settings.margins.left, settings.margins.top,
                          document->pageWidth() - settings.margins.left - settings.margins.right,
                          document->pageHeight() - settings.margins.top - settings.margins.bottom);
        // A run with page breaks has to reach three pages, or the checks below would say little
        // about the later pages.
        ASSERT_GE(document->pageCount(), quebra ? 3 : 1);
        for (int p = 0; p < document->pageCount(); ++p) {
            SCOPED_TRACE(p + 1);
            const auto texts = textsOf(*document, p);
            int pageDescriptions = 0;
            // Widened by a hundredth of a millimetre on each side, so that an item lying exactly
            // on a margin doesn't fail through rounding.
            const QRectF inside = body.adjusted(-0.01, -0.01, 0.01, 0.01);
            for (const auto& item : document->page(p).items) {
                // A line has two end points and no box. The area is a rectangle, so with both ends
                // inside the whole line is inside.
                if (const auto* line = std::get_if<report::LineItem>(&item)) {
                    EXPECT_TRUE(inside.contains(line->from) && inside.contains(line->to))
                        << line->from.x() << "," << line->from.y();
                    continue;
                }
                const QRectF box = std::visit(
                    [](const auto& i) -> QRectF {
                        // The visitor is compiled for each item type, and LineItem has no box
                        // member. The constexpr branch keeps that access out of its instantiation;
                        // at run time lines have already been skipped above.
                        if constexpr (std::is_same_v<std::decay_t<decltype(i)>, report::LineItem>)
                            return {};
                        else
                            return i.box;
                    },
                    item);
                EXPECT_TRUE(inside.contains(box))
                    << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
            }
            for (size_t i = 0; i < texts.size(); ++i) {
                const QString a = shown(*document, texts[i], p);
                // Adds 1 only when the whole text matches. On page 2 of 3 "Página 2 de 3" counts
                // and "Página 1 de 3" adds 0, so the final check for exactly 1 catches a wrong
                // number as well as a missing or doubled text.
                if (a.startsWith(QStringLiteral("Página ")))
                    pageDescriptions +=
                        a ==
                        QStringLiteral("Página %1 de %2").arg(p + 1).arg(document->pageCount());
                if (a.isEmpty()) continue;
                const auto [al, ar] = drawnExtent(*document, texts[i], a);
                // Starting at i + 1 compares each pair once and never a text with itself.
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    const QString b = shown(*document, texts[j], p);
                    if (b.isEmpty()) continue;
                    // Height shared by the two boxes, negative when they are apart. Boxes from 10
                    // to 14 and from 13.8 to 17 share 0.2 and count as separate lines; boxes from
                    // 10 to 14 and from 11 to 15 share 3 and are compared sideways.
                    const double vertical = std::min(texts[i].box.bottom(), texts[j].box.bottom()) -
                                            std::max(texts[i].box.top(), texts[j].box.top());
                    if (vertical <= 0.3) continue;  // not on one line
                    const auto [bl, br] = drawnExtent(*document, texts[j], b);
                    // One text must end before the other starts, in either order, with 0.05 mm of
                    // slack. The drawn extents are compared and not the boxes, so boxes may
                    // overlap where their texts don't.
                    EXPECT_TRUE(ar <= bl + 0.05 || br <= al + 0.05)
                        << "'" << qUtf8Printable(a) << "' overlaps '" << qUtf8Printable(b) << "'";
                }
            }
            EXPECT_EQ(pageDescriptions, 1);
        }
    }
}

// A4 landscape of 297.127 × 210.079 mm with margins of 6.35 (top), 8.89 (bottom), 7.62 (left) and
// 6.35 mm (right), as the layout is specified; the PDF's page in points.
TEST_F(ReportLayout, PaperAndMarginsAreTheLayoutsOwn) {
    const auto& settings = dados.Rpt_Relatorio.settings;
    EXPECT_EQ(settings.orientation, report::Orientation::Landscape);
    // The exact values matter: paper rounded to 297 x 210 mm would fail here and in the check of
    // the document below.
    EXPECT_DOUBLE_EQ(settings.paperWidth, 297.127);
    EXPECT_DOUBLE_EQ(settings.paperHeight, 210.079);
    EXPECT_DOUBLE_EQ(settings.margins.top, 6.35);
    EXPECT_DOUBLE_EQ(settings.margins.bottom, 8.89);
    EXPECT_DOUBLE_EQ(settings.margins.left, 7.62);
    EXPECT_DOUBLE_EQ(settings.margins.right, 6.35);
    auto document = generate(marco(true, false));
    EXPECT_DOUBLE_EQ(document->pageWidth(), 297.127);
    EXPECT_DOUBLE_EQ(document->pageHeight(), 210.079);
    // Nothing prints left of the left margin or above the top one; the left one is reached.
    double left = 1e9, top = 1e9;
    for (const auto& item : document->page(0).items)
        std::visit(
            [&](const auto& i) {
                if constexpr (std::is_same_v<std::decay_t<decltype(i)>, report::LineItem>) {
                    // Both ends count, since nothing here says which end of a line is the left
                    // one.
                    left = std::min({left, i.from.x(), i.to.x()});
                    top = std::min({top, i.from.y(), i.to.y()});
                } else {
                    left = std::min(left, i.box.left());
                    top = std::min(top, i.box.top());
                }
            },
            item);
    // Fails both ways: when an item passes the left margin and when none reaches it. The top has
    // only a range, from 6.34 up to 9.35 mm, so the first item may start a little below the
    // margin.
    EXPECT_NEAR(left, 7.62, 0.01);
    EXPECT_GE(top, 6.35 - 0.01);
    EXPECT_LT(top, 6.35 + 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("folha.pdf");
    report::writePdf(*document, pdf, settings);
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    // At 72 points to 25.4 mm, 297.127 mm is 842.25 points and 210.079 mm is 595.50. The pattern
    // leaves the digits after 842.2 and 595.5 open, as their number depends on how pdfinfo prints
    // them.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Page size:\\s+842.2\\d* x 595.5\\d* pts")));
}

// The logo is the session's company's (company 1 here), whatever company the report is for.
TEST_F(ReportLayout, TheLogoIsTheSessionsCompanysWhateverCompanyIsChosen) {
    // Builds a BMP of one solid colour in memory. The format keeps colours exactly, so a single
    // pixel read back later tells whose logo was printed.
    const auto bitmap = [](QColor color) {
        QImage image(40, 14, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    };
    // Each company gets its own colour. If the logo followed the chosen company, the run for
    // company 2 would show blue instead of red.
    server.raw("UPDATE VORKA_FIS.EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = 1",
               bitmap(Qt::red));
    server.raw("UPDATE VORKA_FIS.EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = 2",
               bitmap(Qt::blue));
    for (const double company : {0.0, 1.0, 2.0}) {
        SCOPED_TRACE(company);
        rel_frete_compra::Parametros p = marco(false, false);
        p.empresa = company;
        auto document = generate(p);
        // Must stop the test on failure, because the next check reads image 0.
        ASSERT_EQ(document->images().size(), 1u);
        EXPECT_EQ(document->images()[0].pixelColor(5, 5), QColor(Qt::red));
        int logos = 0;
        for (const auto& item : document->page(0).items)
            logos += std::holds_alternative<report::ImageItem>(item);
        EXPECT_EQ(logos, 1);
    }
}

// The PDF's outline: each carrier by name and code at the first page that shows it, then the
// totals and analysis, in page order; read back by mutool.
TEST_F(ReportLayout, TheOutlineHasEachCarrierAtItsFirstPageAndTheTotals) {
    for (const bool quebra : {false, true}) {
        SCOPED_TRACE(quebra ? "page break" : "no page break");
        auto document = generate(marco(true, quebra));
        const auto pages = pageLines(*document);
        const auto& marks = document->bookmarks();
        const QStringList carriers{"Expresso Pantaneiro ME (72)", "Zebu Cargas (73)"};
        // Two carriers and the totals make three entries at least. More are allowed, and the loop
        // below checks those as well.
        ASSERT_GE(marks.size(), 3u);
        QStringList titles;
        for (const auto& m : marks) titles << m.title;
        for (const QString& carrier : carriers)
            EXPECT_TRUE(titles.contains(carrier)) << titles.join(" | ").toStdString();
        EXPECT_EQ(titles.back(), "Totais e análise");
        // Bookmark pages count from 0. Several marks may share a page, so the order may stay level
        // but not go back.
        int previous = 0;
        for (const auto& m : marks) {
            SCOPED_TRACE(m.title.toStdString());
            EXPECT_GE(m.page, previous);
            previous = m.page;
            if (m.title == "Totais e análise") {
                // The totals line has to be on the marked page exactly once; the anchor keeps out
                // lines that merely contain the words.
                EXPECT_TRUE(pages[m.page].filter(QRegularExpression("^Total: Viagens")).size() ==
                            1);
                continue;
            }
            // Cuts the code off the title: "Zebu Cargas (73)" becomes "Zebu Cargas", and the page
            // is searched for "Transportadora: Zebu Cargas".
            const QString header = "Transportadora: " + m.title.section(" (", 0, 0);
            const auto shows = [&](int p) { return !pages[p].filter(header).isEmpty(); };
            EXPECT_TRUE(shows(m.page));
            // Finding the carrier on the marked page isn't enough: no earlier page may show it, or
            // the mark would point at a continuation.
            for (int p = 0; p < m.page; ++p) EXPECT_FALSE(shows(p)) << p;
        }

        QTemporaryDir dir;
        const QString pdf = dir.filePath("marco.pdf");
        report::writePdf(*document, pdf, dados.Rpt_Relatorio.settings);
        QProcess mutool;
        mutool.start("mutool", {"show", pdf, "outline"});
        ASSERT_TRUE(mutool.waitForFinished(60000));
        const QString listing = QString::fromUtf8(mutool.readAllStandardOutput());
        // One line per entry: the title in quotes, then "#page=N" or "#N".
        static const QRegularExpression entry("\"(.*)\"\\s+#(?:page=)?(\\d+)");
        QStringList listed;
        // Empty parts are skipped because the output's last line break would otherwise give an
        // entry that can't match.
        for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
            const auto match = entry.match(line);
            ASSERT_TRUE(match.hasMatch()) << line.toStdString();
            // mutool may write letters beyond ASCII as \uXXXX.
            QString title = match.captured(1);
            static const QRegularExpression escaped("\\\\u([0-9a-fA-F]{4})");
            for (auto e = escaped.match(title); e.hasMatch(); e = escaped.match(title))
                title.replace(e.capturedStart(), e.capturedLength(),
                              QChar(char16_t(e.captured(1).toUShort(nullptr, 16))));
            listed << title + " @" + match.captured(2);
        }
        QStringList expected;
        // Marks count pages from 0 and the listing from 1, so a mark on page 0 is expected as
        // "@1". Comparing whole lists checks titles, pages and order together.
        for (const auto& m : marks) expected << m.title + " @" + QString::number(m.page + 1);
        EXPECT_EQ(listed, expected) << listing.toStdString();
    }
}

// Each detail column's heading ends where its values end (right-aligned columns) or starts
// where they start (left-aligned ones). "Nota Fiscal" is a right-aligned heading over
// left-aligned values by design.
TEST_F(ReportLayout, HeadingsAlignWithTheirColumns) {
    auto document = generate(marco(false, false));
    const auto texts = textsOf(*document, 0);
    // Finds a column heading by exact caption among the 7 point texts of the page frame. The count
    // goes down only when the other conditions hold, so "Neg." with occurrence 1 passes over the
    // first match and returns the second. Null means there were too few matches.
    const auto heading = [&](const QString& caption, int occurrence) -> const TextItem* {
        for (const TextItem& t : texts)
            if (t.pageFrame && t.text == caption && document->fonts()[t.font].pointSize == 7 &&
                occurrence-- == 0)
                return &t;
        return nullptr;
    };
    // A detail value of each column, from the trip of plate CCC3C33.
    const TextItem* plate = nullptr;
    for (const TextItem& t : texts)
        if (t.text == QStringLiteral("CCC3C33")) plate = &t;
    ASSERT_NE(plate, nullptr);
    std::vector<const TextItem*> row;
    // The row is every text outside the page frame whose top is level with the plate's, to a
    // hundredth of a millimetre.
    for (const TextItem& t : texts)
        if (!t.pageFrame && std::abs(t.box.top() - plate->box.top()) < 0.01) row.push_back(&t);
    // The display list need not run left to right, and the headings are matched to the values by
    // position.
    std::sort(row.begin(), row.end(),
              [](const auto* a, const auto* b) { return a->box.left() < b->box.left(); });
    // Must stay in the columns' order from left to right. The number picks among equal captions,
    // and the blank in "Placa " is part of the caption compared.
    const std::vector<std::pair<QString, int>> headings{
        {"Data", 0},       {"Placa ", 0},      {"Tipo", 0},        {"Nota Fiscal", 0},
        {"Pecuarista", 0}, {"Propriedade", 0}, {"Município", 0},   {"UF", 0},
        {"Dist.", 0},      {"Neg.", 0},        {"M", 0},           {"F", 0},
        {"Transp.", 0},    {"Neg.", 1},        {"Valor Frete", 0}, {"/ Cab.", 0},
        {"/ KM", 0}};
    // One value for each heading, or the loop would pair wrong columns and could read past the end
    // of the row.
    ASSERT_EQ(row.size(), headings.size());
    for (size_t i = 0; i < headings.size(); ++i) {
        SCOPED_TRACE(qUtf8Printable(headings[i].first));
        const TextItem* h = heading(headings[i].first, headings[i].second);
        ASSERT_NE(h, nullptr);
        const TextItem& value = *row[i];
        if (headings[i].first == QStringLiteral("Nota Fiscal")) {
            // The alignments differ here, so the drawn texts share no edge; the right edges of the
            // boxes are compared instead.
            EXPECT_EQ(h->align, report::HAlign::Right);
            EXPECT_EQ(value.align, report::HAlign::Left);
            EXPECT_NEAR(h->box.right(), value.box.right(), 0.5);
            continue;
        }
        EXPECT_EQ(h->align, value.align);
        // The edge compared is the one the alignment fixes, since the other moves with the length
        // of the text. Half a millimetre of difference is allowed.
        if (value.align == report::HAlign::Right)
            EXPECT_NEAR(drawnExtent(*document, *h, h->text).second,
                        drawnExtent(*document, value, value.text).second, 0.5);
        else
            EXPECT_NEAR(drawnExtent(*document, *h, h->text).first,
                        drawnExtent(*document, value, value.text).first, 0.5);
    }
}

}  // namespace
}  // namespace report_test
