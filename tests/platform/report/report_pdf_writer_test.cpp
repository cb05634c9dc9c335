// The PDF writer read back with poppler's tools: extracted text, word positions against the
// display list, embedded font subsets, shared images, document information, page ranges, write
// failures, and a page rendered by poppler against the same page painted for the screen.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <csignal>

#include "report/output.h"
#include "report/render.h"
#include "report/units.h"
#include "report_test_support.h"
#include "text_metrics.h"

namespace report {
namespace {

constexpr double kPtPerMm = units::mmToPt(1.0);

TextItem text(const QString& s, QRectF box, int font, HAlign align = HAlign::Left,
              QRgb color = 0xff000000) {
    TextItem t;
    t.box = box;
    t.font = font;
    t.align = align;
    t.color = color;
    t.text = s;
    return t;
}

// A picture with a drawn pattern, so that a misplaced or missing image shows.
QImage logoPicture() {
    QImage picture(200, 70, QImage::Format_RGB32);
    picture.fill(QColor(20, 60, 140));
    QPainter p(&picture);
    p.fillRect(10, 10, 80, 50, Qt::white);
    return picture;
}

// Four landscape A4 pages: a logo, a title, texts in each alignment and in several fonts,
// lines and shapes, and "Página N de M" in the footer.
struct SampleDocument {
    Document doc{297, 210};
    enum Font { Body, Title, Underlined, Serif };

    SampleDocument() {
        doc.addFont({QStringLiteral("Arial"), 10});
        doc.addFont({QStringLiteral("Arial"), 14, true});
        doc.addFont({QStringLiteral("Arial"), 8, false, true, true});
        doc.addFont({QStringLiteral("DejaVu Serif"), 9});
        const int logo = doc.addImage(logoPicture());
        for (int n = 0; n < 4; ++n) {
            Page page;
            page.items.push_back(ImageItem{QRectF(10, 10, 42.9, 15.3), logo});
            page.items.push_back(text(QStringLiteral("Fretes sobre Compras"),
                                      QRectF(150, 12, 137, 7), Title, HAlign::Right));
            page.items.push_back(LineItem{QPointF(10, 28), QPointF(287, 28), 0.5f});
            page.items.push_back(text(QStringLiteral("Relatório"), QRectF(10, 32, 60, 5), Body));
            // glyph ids of Liberation Sans that are string delimiters, a backslash, CR or LF
            page.items.push_back(text(QStringLiteral("Efe*y'(x)\\"), QRectF(10, 50, 60, 5), Body));
            // WinAnsi (€, —, ½) and beyond it (Δ, ≥) within one text
            page.items.push_back(text(QStringLiteral("Δ≥5€—½"), QRectF(80, 50, 60, 5), Body));
            page.items.push_back(text(QStringLiteral("Transportadora Ávila %1").arg(n + 1),
                                      QRectF(10, 40, 80, 5), Serif));
            page.items.push_back(
                text(QStringLiteral("1.234,56"), QRectF(100, 40, 40, 5), Body, HAlign::Right));
            page.items.push_back(text(QStringLiteral("Centro"), QRectF(150, 40, 60, 5), Underlined,
                                      HAlign::Center, 0xffc00000));
            ShapeItem fill{QRectF(220, 38, 30, 8), ShapeType::Rectangle, 0xff000000, 0, 0xffffff80};
            page.items.push_back(fill);
            page.items.push_back(
                text(QStringLiteral("Sobre o fundo"), QRectF(221, 40, 28, 5), Underlined));
            page.items.push_back(
                ShapeItem{QRectF(20, 60, 60, 30), ShapeType::RoundRect, 0xff000000, 0.5f, 0});
            page.items.push_back(ShapeItem{QRectF(100, 60, 40, 30), ShapeType::Ellipse, 0xff0000c0,
                                           0.8f, 0xff80c0ff});
            // translucent: the shapes below show through
            page.items.push_back(ShapeItem{QRectF(60, 70, 60, 15), ShapeType::Rectangle, 0x80c00000,
                                           1.5f, 0x602040ff});
            TextItem footer = text(QStringLiteral("Página \x01 de \x02"), QRectF(187, 195, 100, 5),
                                   Body, HAlign::Right);
            footer.pageTokens = true;
            page.items.push_back(footer);
            doc.appendPage(page);
        }
        doc.finish();
    }
};

QString writeSample(const Document& doc, const QString& name, PageRange range = {},
                    const QString& title = QStringLiteral("Relatório de Frete de Compra")) {
    const QString path = test::artefactDir() + u'/' + name;
    ReportSettings settings;
    settings.pdf.title = title;
    writePdf(doc, path, settings, range);
    EXPECT_EQ(test::qpdfCheckFailure(path), QString()) << path.toStdString();
    return path;
}

// Words of one page as `pdftotext -bbox` reports them, in millimetres from the top-left.
struct Word {
    QString text;
    QRectF box;
};

std::vector<Word> pdfWords(const QString& pdf, int pageNo) {
    const QString html =
        test::run(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(pageNo),
                   QStringLiteral("-l"), QString::number(pageNo), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        const double x1 = m.captured(3).toDouble(), y1 = m.captured(4).toDouble();
        words.push_back(
            {m.captured(5), QRectF(QPointF(x0, y0) / kPtPerMm, QPointF(x1, y1) / kPtPerMm)});
    }
    return words;
}

std::optional<QRectF> wordBox(const std::vector<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text) return w.box;
    return std::nullopt;
}

TEST(ReportPdfWriter, TextOfEveryPageIsExtractedWithItsAccents) {
    SampleDocument sample;
    const QString pdf = writeSample(sample.doc, QStringLiteral("writer-text.pdf"));
    ASSERT_EQ(test::pdfPageCount(pdf), 4);
    for (int n = 1; n <= 4; ++n) {
        const QString page = test::pdfPageText(pdf, n);
        EXPECT_TRUE(page.contains(QStringLiteral("Fretes sobre Compras"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Relatório"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Transportadora Ávila %1").arg(n)))
            << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("1.234,56"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Efe*y'(x)\\"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Δ≥5€—½"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Página %1 de 4").arg(n))) << page.toStdString();
    }
}

// Left edges of left-aligned texts, right edges of right-aligned ones and centres of centred
// ones land where the display list puts them; the text's top sits at its box top.
TEST(ReportPdfWriter, WordBoxesMatchTheDisplayList) {
    SampleDocument sample;
    const QString pdf = writeSample(sample.doc, QStringLiteral("writer-boxes.pdf"));
    const std::vector<Word> words = pdfWords(pdf, 2);
    struct Case {
        QString word;
        HAlign align;
        double edgeMm;  // left edge, right edge or centre
        double topMm;
    };
    const Case cases[] = {
        {QStringLiteral("Relatório"), HAlign::Left, 10, 32},
        {QStringLiteral("Transportadora"), HAlign::Left, 10, 40},  // serif face
        {QStringLiteral("Compras"), HAlign::Right, 287, 12},       // last word, bold 14 pt
        {QStringLiteral("1.234,56"), HAlign::Right, 140, 40},
        {QStringLiteral("Centro"), HAlign::Center, 180, 40},
        {QStringLiteral("4"), HAlign::Right, 287, 195},  // resolved page count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        const auto box = wordBox(words, c.word);
        ASSERT_TRUE(box.has_value());
        const double edge = c.align == HAlign::Left    ? box->left()
                            : c.align == HAlign::Right ? box->right()
                                                       : box->center().x();
        EXPECT_NEAR(edge, c.edgeMm, 0.3);
        EXPECT_NEAR(box->top(), c.topMm, 0.3);
    }
    // the baseline one ascent below the box top: the word box reaches one descent below it
    QFont arial(QStringLiteral("Arial"));
    QRawFont raw = QRawFont::fromFont(arial);
    raw.setPixelSize(10);  // 10 pt text: metrics in points
    EXPECT_NEAR(wordBox(words, QStringLiteral("Relatório"))->bottom(),
                32 + (raw.ascent() + raw.descent()) / kPtPerMm, 0.1);
}

// Text in WinAnsi takes one byte a character through a simple TrueType font; only the
// characters beyond that encoding go through a CIDFont with a Unicode map.
TEST(ReportPdfWriter, FontsAreEmbeddedSubsetsInWinAnsiWhereTheEncodingHasTheText) {
    SampleDocument sample;
    const QString pdf = writeSample(sample.doc, QStringLiteral("writer-fonts.pdf"));
    const QStringList rows = test::run(QStringLiteral("pdffonts"), {pdf}).split(u'\n').mid(2);
    QStringList names, cidFonts;
    static const QRegularExpression simple(QStringLiteral(" TrueType +WinAnsi +yes yes no "));
    static const QRegularExpression cid(QStringLiteral(" CID TrueType +Identity-H +yes yes yes "));
    for (const QString& row : rows) {
        if (row.trimmed().isEmpty()) continue;
        const QStringList cols = row.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 8) << row.toStdString();
        if (!names.contains(cols[0])) names << cols[0];
        if (cid.match(row).hasMatch())
            cidFonts << cols[0];
        else
            EXPECT_TRUE(simple.match(row).hasMatch()) << row.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")).match(cols[0]).hasMatch())
            << row.toStdString();
    }
    // the one text with Δ and ≥ is the body face's only text outside WinAnsi
    ASSERT_EQ(cidFonts.size(), 1) << cidFonts.join(u' ').toStdString();
    EXPECT_TRUE(cidFonts[0].endsWith(QStringLiteral("+LiberationSans")))
        << cidFonts[0].toStdString();
    // one font per face: the italic underlined spec and the regular one differ in face
    names.sort();
    EXPECT_EQ(names.size(), 4) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.join(u' ').contains(QStringLiteral("LiberationSans-Bold")));
    EXPECT_TRUE(names.join(u' ').contains(QStringLiteral("DejaVuSerif")));
    // subsets: four faces of 140 to 700 KB each in full fit in a small file
    EXPECT_LT(QFileInfo(pdf).size(), 60 * 1024);
}

// The layout, the PDF and the screen take glyph advances from one source: a text in a box exactly
// as wide as the layout measured it, aligned right, starts at the box's left edge in the PDF,
// also with a character the face lacks (drawn as its missing-glyph box on every device).
TEST(ReportPdfWriter, TextMeasuredByTheLayoutFillsItsBoxExactly) {
    Document doc(210, 297);
    const std::vector<FontSpec> fonts = {{QStringLiteral("Arial"), 10},
                                         {QStringLiteral("DejaVu Serif"), 9, true},
                                         {QStringLiteral("Cantarell"), 11}};
    const QStringList words = {QStringLiteral("Ação1.234,56"), QStringLiteral("Frete中Pago"),
                               QStringLiteral("WWW.iiii")};
    TextMetrics metrics;
    Page page;
    std::vector<QRectF> boxes;
    for (size_t f = 0; f < fonts.size(); ++f) {
        const int font = doc.addFont(fonts[f]);
        for (qsizetype w = 0; w < words.size(); ++w) {
            const QRectF box(20, 20 + 10 * double(f * words.size() + w),
                             metrics.width(fonts[f], words[w]), 6);
            page.items.push_back(text(words[w], box, font, HAlign::Right));
            boxes.push_back(box);
        }
    }
    doc.appendPage(page);
    doc.finish();
    const QString pdf = writeSample(doc, QStringLiteral("writer-widths.pdf"));
    const std::vector<Word> found = pdfWords(pdf, 1);
    ASSERT_EQ(found.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(found[i].text.toStdString());
        EXPECT_NEAR(found[i].box.left(), boxes[i].left(), 0.02);
        EXPECT_NEAR(found[i].box.right(), boxes[i].right(), 0.02);
    }
}

// One image object however many pages draw it; transparency as a soft mask; grey as DeviceGray.
TEST(ReportPdfWriter, EachImageIsStoredOnce) {
    Document doc(210, 297);
    const int font = doc.addFont({});
    const int logo = doc.addImage(logoPicture());
    QImage alpha(40, 40, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    QPainter(&alpha).fillRect(10, 10, 20, 20, QColor(200, 0, 0));
    const int transparent = doc.addImage(alpha);
    QImage grey(30, 30, QImage::Format_RGB32);
    grey.fill(QColor(90, 90, 90));
    const int gray = doc.addImage(grey);
    for (int n = 0; n < 3; ++n) {
        Page page;
        page.items.push_back(ImageItem{QRectF(10, 10, 40, 14), logo});
        page.items.push_back(text(QStringLiteral("Página"), QRectF(10, 30, 40, 5), font));
        if (n == 1) page.items.push_back(ImageItem{QRectF(60, 10, 20, 20), transparent});
        if (n == 2) page.items.push_back(ImageItem{QRectF(90, 10, 20, 20), gray});
        doc.appendPage(page);
    }
    doc.finish();
    const QString pdf = writeSample(doc, QStringLiteral("writer-images.pdf"));
    const QStringList rows =
        test::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n').mid(2);
    std::map<QString, QStringList> objects;  // object id -> "type color" of each use
    for (const QString& row : rows) {
        const QStringList cols = row.split(u' ', Qt::SkipEmptyParts);
        if (cols.size() > 11) objects[cols[10]] << cols[2] + u' ' + cols[5];
    }
    // the logo's 3 uses; the transparent picture with its mask (listed under the picture's
    // object); the grey one
    ASSERT_EQ(objects.size(), 3u);
    QStringList kinds;
    for (const auto& [id, uses] : objects) kinds << uses.join(u',');
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({QStringLiteral("image gray"),
                                  QStringLiteral("image rgb,image rgb,image rgb"),
                                  QStringLiteral("image rgb,smask gray")}));
}

TEST(ReportPdfWriter, InfoGivesPageSizeCountAndTitle) {
    SampleDocument sample;
    const QString pdf = writeSample(sample.doc, QStringLiteral("writer-info.pdf"), {},
                                    QStringLiteral("Relatório de Frete de Compra – 2º"));
    const QString info = test::run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Title: +Relatório de Frete de Compra – 2º\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator: +report engine\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +4\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +841.89 x 595.2[78]"))))
        << info.toStdString();
    // without a PDF title the document name is the title
    ReportSettings settings;
    settings.documentName = QStringLiteral("Fretes sobre Compras");
    writePdf(sample.doc, pdf, settings);
    EXPECT_EQ(test::qpdfCheckFailure(pdf), QString());
    EXPECT_TRUE(
        test::run(QStringLiteral("pdfinfo"), {pdf})
            .contains(QRegularExpression(QStringLiteral("Title: +Fretes sobre Compras\n"))));
}

// Readers rebuild a broken cross-reference table silently, so it is checked here: every entry
// points at its object's header, and the trailer at the table.
TEST(ReportPdfWriter, CrossReferenceTablePointsAtEveryObject) {
    SampleDocument sample;
    QFile file(writeSample(sample.doc, QStringLiteral("writer-xref.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    const auto start = QRegularExpression(QStringLiteral("startxref\n(\\d+)\n%%EOF\n$"))
                           .match(QString::fromLatin1(pdf.right(40)));
    ASSERT_TRUE(start.hasMatch());
    const qsizetype xref = start.captured(1).toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 "));
    const qsizetype countEnd = pdf.indexOf('\n', xref + 7);
    const int count = pdf.mid(xref + 7, countEnd - xref - 7).toInt();
    EXPECT_GT(count, 20);
    const QByteArray table = pdf.mid(countEnd + 1, 20 * count);
    ASSERT_EQ(table.size(), 20 * count);
    EXPECT_EQ(table.left(20), QByteArray("0000000000 65535 f \n"));
    for (int i = 1; i < count; ++i) {
        const QByteArray entry = table.mid(20 * i, 20);
        ASSERT_TRUE(entry.endsWith(" 00000 n \n")) << entry.toStdString();
        EXPECT_TRUE(
            pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(i) + " 0 obj"))
            << "object " << i;
    }
    EXPECT_TRUE(pdf.mid(countEnd + 1 + 20 * count)
                    .startsWith("trailer\n<</Size " + QByteArray::number(count)));
}

TEST(ReportPdfWriter, PageRangeWritesOnlyItsPagesWithTheirNumbers) {
    SampleDocument sample;
    struct Case {
        PageRange range;
        std::vector<int> pages;  // document pages expected, in order; 0: a blank page
    };
    const Case cases[] = {
        {{2, 3}, {2, 3}},
        {{3, 0}, {3, 4}},  // to the last page
        {{4, 9}, {4}},     // clipped to the document
        {{6, 9}, {0}},     // nothing in range: a valid file with one blank page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.from);
        const QString pdf = writeSample(sample.doc, QStringLiteral("writer-range.pdf"), c.range);
        ASSERT_EQ(test::pdfPageCount(pdf), static_cast<int>(c.pages.size()));
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const QString text = test::pdfPageText(pdf, static_cast<int>(i) + 1);
            if (c.pages[i])
                EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de 4").arg(c.pages[i])));
            else
                EXPECT_TRUE(text.trimmed().isEmpty()) << text.toStdString();
        }
    }
}

TEST(ReportPdfWriter, UnwritablePathGivesAClearErrorAndNoFile) {
    SampleDocument sample;
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder.pdf"));
    const QString cases[] = {
        dir.filePath(QStringLiteral("folder.pdf")),       // path is a directory
        dir.filePath(QStringLiteral("missing/out.pdf")),  // no such directory
        QStringLiteral("/proc/out.pdf"),                  // directory not writable, even by root
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        try {
            writePdf(sample.doc, path, ReportSettings());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // a directory is refused by the check every writer shares, in its words
            EXPECT_TRUE(e.message().startsWith(
                            QStringLiteral("Cannot write the PDF file \"%1\": ").arg(path)) ||
                        e.message() == QStringLiteral("Cannot write \"%1\": it is a directory, "
                                                      "not a regular file")
                                           .arg(path))
                << e.message().toStdString();
        }
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("folder.pdf")});
}

// Documents whose PDF is far larger than 64 KB: one with a picture of noise (the failure comes
// while the picture is written), one with many pages of digits (while page streams are being
// compressed on the writer's second thread).
std::unique_ptr<Document> noisePicture() {
    auto doc = std::make_unique<Document>(210, 297);
    QImage noise(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, y % 255));
    const int image = doc->addImage(noise);
    doc->appendPage(Page{{ImageItem{QRectF(10, 10, 100, 100), image}}});
    doc->finish();
    return doc;
}

std::unique_ptr<Document> pagesOfDigits() {
    auto doc = std::make_unique<Document>(210, 297);
    const int font = doc->addFont({});
    quint32 seed = 12345;
    for (int n = 0; n < 300; ++n) {
        Page page;
        for (int row = 0; row < 60; ++row) {
            seed = seed * 1103515245 + 12345;
            page.items.push_back(
                text(QString::number(seed), QRectF(10, 10 + 4 * row, 40, 4), font));
        }
        doc->appendPage(page);
    }
    doc->finish();
    return doc;
}

// A write that fails half-way (file size limit reached) keeps the old file, leaves no temporary
// file behind and reports the failure.
TEST(ReportPdfWriter, FailureHalfWayKeepsTheOldFile) {
    const std::pair<const char*, std::unique_ptr<Document> (*)()> cases[] = {
        {"picture", noisePicture}, {"pages", pagesOfDigits}};
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        const std::unique_ptr<Document> doc = make();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.pdf"));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        QString message;
        try {
            writePdf(*doc, path, ReportSettings());
        } catch (const Error& e) {
            message = e.message();
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("Cannot write the PDF file \"%1\"").arg(path)))
            << message.toStdString();
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.pdf")});
        // without the limit the same document is written in full
        writePdf(*doc, path, ReportSettings());
        EXPECT_EQ(test::qpdfCheckFailure(path), QString());
        EXPECT_GT(QFileInfo(path).size(), 3 * 64 * 1024);  // the limit hit well before the end
    }
}

// Ink per 5 mm cell, 0 (white) to 1 (black), of a picture of a whole page.
std::vector<double> inkCells(const QImage& picture, double pxPerMm) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const int cell = std::max(1, static_cast<int>(5 * pxPerMm));
    const int columns = (grey.width() + cell - 1) / cell, rows = (grey.height() + cell - 1) / cell;
    std::vector<double> ink(static_cast<size_t>(columns * rows), 0);
    std::vector<int> count(ink.size(), 0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const size_t i = static_cast<size_t>((y / cell) * columns + x / cell);
            ink[i] += (255 - line[x]) / 255.0;
            ++count[i];
        }
    }
    for (size_t i = 0; i < ink.size(); ++i) ink[i] /= std::max(1, count[i]);
    return ink;
}

double worstCellDifference(const QImage& a, const QImage& b, double pxPerMm) {
    const std::vector<double> x = inkCells(a, pxPerMm), y = inkCells(b, pxPerMm);
    double worst = 0;
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        worst = std::max(worst, std::abs(x[i] - y[i]));
    return worst;
}

QImage screenPicture(const Document& doc, const Page& page, int index, double dpi) {
    const double pxPerMm = units::pxPerMm(dpi);
    QImage picture(qRound(doc.pageWidth() * pxPerMm), qRound(doc.pageHeight() * pxPerMm),
                   QImage::Format_RGB32);
    picture.setDotsPerMeterX(qRound(units::dotsPerMeter(dpi)));
    picture.setDotsPerMeterY(qRound(units::dotsPerMeter(dpi)));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    PageRenderer(doc, picture).paint(painter, page, index, QPointF(0, 0), pxPerMm);
    return picture;
}

// Poppler's rendering of a page and the screen's agree cell by cell; the same check tells a
// page with a moved text, a missing line or a missing image apart. Underlines lie under their
// own text on both.
TEST(ReportPdfWriter, RenderedPageLooksLikeTheScreen) {
    SampleDocument sample;
    const QString pdf = writeSample(sample.doc, QStringLiteral("writer-look.pdf"));
    const double dpi = 200, pxPerMm = units::pxPerMm(dpi);
    const QString png = test::artefactDir() + QStringLiteral("/writer-look-page2");
    test::run(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
               QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
               QStringLiteral("-singlefile"), pdf, png});
    const QImage rendered(png + QStringLiteral(".png"));
    ASSERT_FALSE(rendered.isNull());
    const Page page = sample.doc.page(1);
    const QImage screen = screenPicture(sample.doc, page, 1, dpi);
    screen.save(test::artefactDir() + QStringLiteral("/writer-look-page2-screen.png"));
    EXPECT_NEAR(rendered.width(), screen.width(), 1);
    EXPECT_NEAR(rendered.height(), screen.height(), 1);
    // antialiasing differences stay near 0.02; the changes below give 0.1 and more
    constexpr double kTolerance = 0.05;
    EXPECT_LT(worstCellDifference(rendered, screen, pxPerMm), kTolerance);

    struct Change {
        const char* what;
        std::function<void(Page&)> apply;
    };
    const Change changes[] = {
        {"title moved 3 mm", [](Page& p) { std::get<TextItem>(p.items[1]).box.translate(-3, 0); }},
        {"rule missing", [](Page& p) { std::get<LineItem>(p.items[2]).color = 0; }},
        {"logo missing", [](Page& p) { p.items.erase(p.items.begin()); }},
    };
    for (const Change& change : changes) {
        Page changed = page;
        change.apply(changed);
        EXPECT_GT(
            worstCellDifference(rendered, screenPicture(sample.doc, changed, 1, dpi), pxPerMm),
            kTolerance)
            << change.what;
    }
}

// A face with CFF outlines (a CFF-flavoured OpenType font) is embedded as a subset CID font of
// its CFF program, with text that extracts and the screen's look.
TEST(ReportPdfWriter, CffFaceIsEmbeddedAsASubsetCidFont) {
    const FontSpec cantarell{QStringLiteral("Cantarell"), 9};
    QFont probe(cantarell.family);
    const QRawFont raw = QRawFont::fromFont(probe);
    ASSERT_EQ(raw.familyName(), cantarell.family) << "fonts-cantarell is not installed";
    ASSERT_TRUE(raw.fontTable("glyf").isEmpty());
    ASSERT_FALSE(raw.fontTable("CFF ").isEmpty());

    Document doc(297, 210);
    const int font = doc.addFont(cantarell);
    // over 300 distinct characters, glyph ids above 255 among them
    QString all;  // characters the font has, but no spaces and no soft hyphen (it extracts as "-")
    for (char16_t c = 0x21; c < 0x180; ++c)
        if (c != 0xad && !QChar(c).isSpace() && raw.supportsCharacter(QChar(c))) all += QChar(c);
    ASSERT_GT(all.size(), 256);
    QStringList lines;
    for (qsizetype i = 0; i < all.size(); i += 50) lines << all.mid(i, 50);
    lines << QStringLiteral("Relatório de Fretes Ŧŷ");
    Page page;
    for (qsizetype i = 0; i < lines.size(); ++i)
        page.items.push_back(text(lines[i], QRectF(10, 10 + 8 * i, 270, 5), font));
    page.items.push_back(
        text(QStringLiteral("Página"), QRectF(180, 150, 100, 5), font, HAlign::Right, 0xff0000c0));
    doc.appendPage(page);
    doc.finish();
    const QString pdf = writeSample(doc, QStringLiteral("writer-cff.pdf"));

    const QStringList rows = test::run(QStringLiteral("pdffonts"), {pdf}).split(u'\n').mid(2);
    QStringList fonts;
    for (const QString& row : rows)
        if (!row.trimmed().isEmpty()) fonts << row;
    ASSERT_EQ(fonts.size(), 1) << fonts.join(u'\n').toStdString();
    EXPECT_TRUE(fonts[0].contains(QRegularExpression(
        QStringLiteral("^[A-Z]{6}\\+Cantarell-Regular +CID Type 0C +Identity-H +yes yes yes"))))
        << fonts[0].toStdString();
    // a subset: the face's CFF program alone is several times the file
    EXPECT_LT(QFileInfo(pdf).size() * 2, raw.fontTable("CFF ").size());
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString extracted = test::pdfPageText(pdf, 1).remove(space);
    for (const QString& line : lines)
        EXPECT_TRUE(extracted.contains(QString(line).remove(space))) << line.toStdString() << "\n"
                                                                     << extracted.toStdString();
    const auto words = pdfWords(pdf, 1);
    const auto right = wordBox(words, QStringLiteral("Página"));
    ASSERT_TRUE(right.has_value());
    EXPECT_NEAR(right->right(), 280, 0.3);

    const double dpi = 200, pxPerMm = units::pxPerMm(dpi);
    const QString png = test::artefactDir() + QStringLiteral("/writer-cff");
    test::run(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
               QStringLiteral("-singlefile"), pdf, png});
    const QImage screen = screenPicture(doc, doc.page(0), 0, dpi);
    screen.save(png + QStringLiteral("-screen.png"));
    EXPECT_LT(worstCellDifference(QImage(png + QStringLiteral(".png")), screen, pxPerMm), 0.05);
}

}  // namespace
}  // namespace report
