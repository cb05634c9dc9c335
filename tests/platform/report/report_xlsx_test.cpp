// An engine sample, not the freight report (that is plugin/reports/freight_purchase/).
// The spreadsheet device over a small freight-like layout, read back from the workbook's XML:
// a column per detail column, typed and styled cells, totals under their values, frozen panes
// and autofilter; the same bytes under decimal-comma locales; whole texts, forbidden
// characters and a failing disk, each leaving a sound file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <clocale>
#include <map>

#include "report/output.h"
#include "report/xlsx_workbook.h"
#include "report_test_support.h"

namespace report {
namespace {

// Display formats have sections split by a semicolon, first for positive and then for negative
// numbers. Here a negative number gets a minus sign.
const QString F2 = QStringLiteral("#,0.00;-#,0.00");
// Negative numbers go in parentheses instead: -3074.39 appears as (3,074.39), with the separators
// of the locale in use.
const QString F2P = QStringLiteral("#,0.00;(#,0.00)");
// Too long for the 25 mm name column, so the printed page clips it while the sheet must hold all
// of it.
const QString kLongName = QStringLiteral("Fazenda Boa Vista do Ribeirão das Antas, Gleba Norte");

// A member of the workbook's zip, as text ("" when missing).
QString member(const QString& xlsx, const QString& name) {
    return test::run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
}

// python3's XML parser accepts every part of the workbook.
bool wellFormed(const QString& xlsx) {
    // testzip() returns the first entry with a bad checksum, or None. Parsing raises on the first
    // malformed part, so "ok" is printed only if every step passed. Only names ending in .xml are
    // parsed, which leaves out the .rels parts.
    const QString script = QStringLiteral(
        "import sys, zipfile, xml.dom.minidom\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "[xml.dom.minidom.parseString(z.read(n)) for n in z.namelist() if n.endswith('.xml')]\n"
        "print('ok')\n");
    return test::run(QStringLiteral("python3"), {QStringLiteral("-c"), script, xlsx}).trimmed() ==
           QLatin1String("ok");
}

// One cell as the sheet's XML gives it, except that a shared string's index is already replaced by
// its text. The style is a position in the cellXfs list, which numberFormatOf() looks up.
struct Cell {
    QString type;   // t attribute: "s" (shared string), "inlineStr", or "" for numbers
    int style = 0;  // s attribute
    QString value;  // <v> or the inline text
};

// The cells of sheet1 by reference ("C7").
std::map<QString, Cell> cells(const QString& xlsx) {
    // Reads the XML with patterns rather than a parser, so entities stay escaped: a text with "&"
    // has to be compared in its escaped form.
    std::map<QString, Cell> out;
    // Matches both forms of a cell, the empty <c r="A1" s="3"/> and the one with content. The
    // captures are the reference, the remaining attributes and the content, which is empty for the
    // first form.
    static const QRegularExpression cell(
        QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(?:/>|>(.*?)</c>)"));
    static const QRegularExpression attribute(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    // Takes the first <v> or <t>, also when <t> carries attributes such as xml:space.
    static const QRegularExpression content(QStringLiteral("<(?:v|t(?: [^>]*)?)>(.*?)</"));
    QStringList shared;
    // The shared strings are read before the cells because the cells refer to them by index. What
    // precedes the first <si> is dropped, so list positions equal those indexes.
    const QString strings = member(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    for (const QString& si : strings.split(QStringLiteral("<si>")).mid(1))
        shared << content.match(si).captured(1);
    const QString sheet = member(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (auto m = cell.globalMatch(sheet); m.hasNext();) {
        const auto c = m.next();
        Cell parsed;
        for (auto a = attribute.globalMatch(c.captured(2)); a.hasNext();) {
            const auto at = a.next();
            if (at.captured(1) == QLatin1String("t")) parsed.type = at.captured(2);
            if (at.captured(1) == QLatin1String("s")) parsed.style = at.captured(2).toInt();
        }
        parsed.value = content.match(c.captured(3)).captured(1);
        // An index outside the table gives an empty text instead of stopping the test run.
        if (parsed.type == QLatin1String("s")) parsed.value = shared.value(parsed.value.toInt());
        // A styled cell without content still gets an entry, so a missing key means that the sheet
        // has no such cell element at all.
        out[c.captured(1)] = parsed;
    }
    return out;
}

// The number format code of a cell style of styles.xml ("" for General).
QString numberFormatOf(const QString& xlsx, int style) {
    // Follows the style to its entry in cellXfs, takes the format id from there and looks up the
    // code declared for that id.
    const QString styles = member(xlsx, QStringLiteral("xl/styles.xml"));
    const QString xfs =
        styles.section(QStringLiteral("<cellXfs"), 1).section(QStringLiteral("</cellXfs>"), 0, 0);
    // The first piece is what stands before the first <xf, so style 0 is entry 1 and style n is
    // entry n + 1.
    const QStringList entries = xfs.split(QStringLiteral("<xf "));
    // A style beyond the list gives "?", which equals none of the expected codes and so fails the
    // comparison.
    if (style + 1 >= entries.size()) return QStringLiteral("?");
    static const QRegularExpression id(QStringLiteral("numFmtId=\"(\\d+)\""));
    const QString numFmt = id.match(entries[style + 1]).captured(1);
    if (numFmt == QLatin1String("0")) return QString();
    static const QRegularExpression code(
        QStringLiteral("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\""));
    for (auto m = code.globalMatch(styles); m.hasNext();) {
        const auto f = m.next();
        if (f.captured(1) == numFmt)
            return f.captured(2).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    }
    // Reached when the file declares no code for the id, as with the formats built into the
    // spreadsheet program; id 14 would give "builtin 14".
    return QStringLiteral("builtin ") + numFmt;
}

// Builds the layout and three trips. A test may add rows or change the output file before it calls
// printToFile(), which picks the device and the target from the report's settings.
class SpreadsheetDevice : public ::testing::Test {
protected:
    void SetUp() override {
        report.pipeline = &trips;
        // The DATE field has no display format of its own; with this locale its cells are expected
        // to show dd/mm/yyyy.
        report.settings.locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        report.settings.deviceType = QStringLiteral("XLSXFile");
        report.settings.outputFileName = path(QStringLiteral("fretes.xlsx"));

        Band& ph = report.pageHeader;
        // The labels sit at four heights, 1, 7, 11 and 15 mm, which become sheet rows 1 to 4. The
        // first carrier therefore starts on row 5.
        ph.height = 20;
        // Placed at 100 mm, to the right of the last detail column, which ends at 87 mm; the sheet
        // must still bring it to A1.
        label(ph, QStringLiteral("Fretes sobre Compras"), 100, 1, 80, true, HAlign::Right);
        label(ph, QStringLiteral("Período:"), 0, 7, 20, false, HAlign::Right);
        label(ph, QStringLiteral("01/03/2025 a 31/03/2025"), 21, 7, 40);
        // Spans the M and F columns, which start at 64 and 76 mm, and belongs in the first of
        // them, column D.
        label(ph, QStringLiteral("Quantidade"), 60, 11, 30, true, HAlign::Center);
        const char* headings[] = {"Data", "Pecuarista", "Valor Frete", "M", "F"};
        for (int i = 0; i < 5; ++i)
            label(ph, QString::fromUtf8(headings[i]), columnLeft[i], 15, columnWidth[i], true);

        // A change of CARRIER ends one group and starts the next, so the rows of a carrier have to
        // be added one after another.
        Group& g = report.addGroup(QStringLiteral("Carrier"), QStringLiteral("CARRIER"));
        g.header.height = 5;
        label(g.header, QStringLiteral("Transportadora:"), 0, 1, 22, true);
        field(g.header, QStringLiteral("CARRIER"), 23, 1, 60);

        Band& d = report.detail;
        d.height = 4;
        field(d, QStringLiteral("DATE"), columnLeft[0], 0, columnWidth[0]);
        field(d, QStringLiteral("NAME"), columnLeft[1], 0, columnWidth[1]);  // clips in print
        // The colour 255, 255, 128 is looked for in the styles as FFFFFF80: full opacity first,
        // then the three components in hexadecimal.
        field(d, QStringLiteral("VALUE"), columnLeft[2], 0, columnWidth[2], F2).background =
            QColor(255, 255, 128);
        // Zero prints as blank, but the sheet must keep the 0 and hide it through the number
        // format.
        field(d, QStringLiteral("MALES"), columnLeft[3], 0, columnWidth[3]).blankWhenZero = true;
        field(d, QStringLiteral("FEMALES"), columnLeft[4], 0, columnWidth[4]);

        Band& gf = g.footer;
        gf.height = 5;
        label(gf, QStringLiteral("Sub-total:"), 0, 1, 20, true);
        // Starts again with each carrier. Its box begins at 38 mm, inside the name column, so the
        // sheet cannot place the sum by its left edge alone.
        sum(gf, QStringLiteral("subtotal"), QStringLiteral("VALUE"), QStringLiteral("Carrier"), 38,
            F2);
        Band& s = report.summary;
        s.height = 10;
        label(s, QStringLiteral("Total:"), 0, 1, 20, true);
        // Without a reset group the sum runs over the whole report.
        sum(s, QStringLiteral("total"), QStringLiteral("VALUE"), QString(), 38, F2);
        auto& result = s.add<Variable>(QStringLiteral("result"));
        result.displayFormat = F2P;
        result.alignment = HAlign::Right;
        result.setGeometry(columnLeft[2], 6, columnWidth[2], 3.5);
        // The rule is tied to the summary band and keeps a reference to the variable, which the
        // band owns. It finds the total by name, so that name must match the one given to sum()
        // above.
        report.addRule(QStringLiteral("red"), s, [&result](Report& r) {
            // With the three trips below this is 6925.61 - 10000 = -3074.39, a negative result
            // that turns the text red.
            result.value = r.find<Calc>(QStringLiteral("total"))->value() - 10000;
            result.color = result.value.toDouble() < 0 ? QColor(Qt::red) : QColor(Qt::black);
        });
        // Present only to show that a page footer leaves no row in the sheet.
        label(report.pageFooter, QStringLiteral("Página"), 0, 0, 20);
        report.pageFooter.height = 4;

        // Two trips for one carrier and one for the next, with a zero, a missing date and a
        // missing count among them. The sums are 6925.51 for Alfa and 6925.61 overall.
        addTrip("Alfa", QDate(2025, 3, 1), kLongName, 5925.01, 10, 2);
        addTrip("Alfa", QDate(2025, 3, 2), QStringLiteral("Zé"), 1000.5, 0, 4);
        addTrip("Beta", QDate(), QStringLiteral("Sem data"), 0.1, 3, QVariant());
    }

    // The values must follow the order of the fields declared for `trips`. An invalid date is
    // stored as null; a valid one is put at midnight, so its serial number in the sheet has no
    // fraction.
    void addTrip(const char* carrier, QDate date, const QString& name, double value, int males,
                 const QVariant& females) {
        trips.addRow({QString::fromUtf8(carrier),
                      date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant(), name,
                      value, qint64(males), females});
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // The band owns the component, so the returned reference can be used to change it further
    // while the band exists.
    static Label& label(ComponentList& band, const QString& caption, double left, double top,
                        double width, bool bold = false, HAlign align = HAlign::Left) {
        auto& l = band.add<Label>(QStringLiteral("lb") + caption);
        l.caption = caption;
        l.font.bold = bold;
        l.alignment = align;
        l.setGeometry(left, top, width, 3.5);
        return l;
    }
    static DBText& field(ComponentList& band, const QString& name, double left, double top,
                         double width, const QString& format = QString()) {
        auto& t = band.add<DBText>(name);
        t.field = name;
        t.displayFormat = format;
        t.setGeometry(left, top, width, 3.5);
        return t;
    }
    // The box is the same for every sum apart from its left edge. Right alignment and autoSize
    // make its right edge the fixed one.
    static Calc& sum(ComponentList& band, const QString& name, const QString& field,
                     const QString& reset, double left, const QString& format) {
        auto& c = band.add<Calc>(name);
        c.field = field;
        c.resetGroup = reset;
        c.displayFormat = format;
        c.alignment = HAlign::Right;
        c.autoSize = true;
        c.setGeometry(left, 1, 22, 3.5);  // not the detail column's box
        return c;
    }

    QTemporaryDir dir;
    // Left edges and widths in millimetres, used by the headings and the detail fields alike. The
    // boxes do not overlap (0 to 15, 16 to 41, 42 to 62 and so on), so each gets a sheet column of
    // its own.
    const double columnLeft[5] = {0, 16, 42, 64, 76};
    const double columnWidth[5] = {15, 25, 20, 11, 11};
    // Declared before the report that points to it, so it is destroyed after it.
    MemoryPipeline trips{QStringLiteral("Trips"),
                         {{"CARRIER", FieldType::String},
                          {"DATE", FieldType::DateTime},
                          {"NAME", FieldType::String},
                          {"VALUE", FieldType::Float},
                          {"MALES", FieldType::Integer},
                          {"FEMALES", FieldType::Integer}}};
    Report report{QStringLiteral("Fretes")};
};

// The expected rows are 1 to 4 for the headings, 5 to 8 for Alfa with two trips and a subtotal, 9
// to 11 for Beta with one trip, then 12 for the total and 13 for the result. An extra row in
// SetUp() shifts everything below it.
TEST_F(SpreadsheetDevice, WritesTheReportAsTypedColumnsWithTotalsUnderTheirValues) {
    printToFile(report);
    const QString xlsx = report.settings.outputFileName;
    const auto c = cells(xlsx);
    // Title and period rows from the first column, then the spanning and the column headings.
    EXPECT_EQ(c.at("A1").value, "Fretes sobre Compras");
    EXPECT_EQ(c.at("A2").value, QString::fromUtf8("Período:"));
    EXPECT_EQ(c.at("B2").value, "01/03/2025 a 31/03/2025");
    EXPECT_EQ(c.at("D3").value, "Quantidade");
    const QStringList headings{"Data", "Pecuarista", "Valor Frete", "M", "F"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.at(QString(QChar('A' + i)) + "4").value, headings[i]);
    // Carrier heading, trips, subtotal; then the next carrier and the totals.
    EXPECT_EQ(c.at("A5").value, "Transportadora:");
    EXPECT_EQ(c.at("B5").value, "Alfa");
    EXPECT_EQ(c.at("A6").type, "");  // a date is a number with a date format
    // Spreadsheets count days: 1 January 2025 is 45658, and the 59 days of January and February
    // lead to 45717.
    EXPECT_EQ(c.at("A6").value, "45717");
    EXPECT_EQ(numberFormatOf(xlsx, c.at("A6").style), "dd/mm/yyyy");
    EXPECT_EQ(c.at("B6").type, "s");
    EXPECT_EQ(c.at("B6").value, kLongName.toHtmlEscaped());  // whole, though the page clips it
    EXPECT_EQ(c.at("C6").value, "5925.01");
    // The report's "#,0.00" has to be written as "#,##0.00", the spreadsheet's way of asking for
    // thousands groups.
    EXPECT_EQ(numberFormatOf(xlsx, c.at("C6").style), "#,##0.00;-#,##0.00");
    EXPECT_EQ(c.at("D7").value, "0");  // zero kept as a number, shown blank as printed
    // The third section is for zero; being empty, it shows nothing while the cell keeps its value.
    EXPECT_EQ(numberFormatOf(xlsx, c.at("D7").style), "General;-General;");
    EXPECT_EQ(c.at("E6").value, "2");
    EXPECT_EQ(c.at("A8").value, "Sub-total:");
    EXPECT_EQ(c.at("C8").value, "6925.51");  // under the freight values it sums
    EXPECT_EQ(c.at("B9").value, "Beta");
    // Counted rather than read, because at() would throw for a cell that is not there.
    EXPECT_EQ(c.count("A10"), 0u);  // a null date is an empty cell
    EXPECT_EQ(c.count("E10"), 0u);
    EXPECT_EQ(c.at("C11").value, "0.1");
    EXPECT_EQ(c.at("A12").value, "Total:");
    EXPECT_EQ(c.at("C12").value, "6925.61");
    EXPECT_EQ(c.at("C13").value, "-3074.39");
    EXPECT_EQ(numberFormatOf(xlsx, c.at("C13").style), "#,##0.00;(#,##0.00)");
    EXPECT_EQ(c.count("A14"), 0u);  // no page footer

    const QString sheet = member(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The four heading rows stay in place and A5 is the first cell that scrolls.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<pane ySplit=\"4\" topLeftCell=\"A5\"")))
        << sheet.left(800).toStdString();
    // The filter stops at row 10, so the last subtotal and the totals in rows 11 to 13 stay
    // outside it.
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("<autoFilter ref=\"A4:E10\"/>")));  // header to last trip
    EXPECT_TRUE(sheet.contains(QStringLiteral("<col min=\"2\" max=\"2\" width=")));
    const QString styles = member(xlsx, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("<color rgb=\"FFFF0000\"/>")));    // red result
    EXPECT_TRUE(styles.contains(QStringLiteral("<fgColor rgb=\"FFFFFF80\"/>")));  // yellow column
    EXPECT_TRUE(member(xlsx, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("<sheet name=\"Report\"")));
    const QString core = member(xlsx, QStringLiteral("docProps/core.xml"));
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:title>Report</dc:title>")));
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:subject>Report</dc:subject>")));
    EXPECT_TRUE(core.contains(QStringLiteral("KESTRAVA Software")));
    const QString app = member(xlsx, QStringLiteral("docProps/app.xml"));
    EXPECT_TRUE(app.contains(QStringLiteral("<Application>KESTRAVA Software</Application>")))
        << app.toStdString();
    EXPECT_FALSE(app.contains(QStringLiteral("AppVersion")));
    EXPECT_TRUE(wellFormed(xlsx));  // also every entry's checksum
}

// Generated locales, so that the test does not depend on the machine's.
class DecimalCommaLocales : public SpreadsheetDevice {
protected:
    // Runs once for the whole suite, since compiling locales takes time. The results of localedef
    // are not looked at here: a locale that could not be made shows up when the test tries to
    // select it.
    static void SetUpTestSuite() {
        locales_ = new QTemporaryDir;
        for (const char* name : {"pt_BR", "de_DE"}) {
            const QString target = locales_->filePath(QString::fromLatin1(name) + ".UTF-8");
            QProcess p;
            p.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QString::fromLatin1(name), QStringLiteral("-f"),
                     QStringLiteral("UTF-8"), target});
            p.waitForFinished(120000);
        }
    }
    static void TearDownTestSuite() {
        // Deleting the object also removes the folder with the compiled locales.
        delete locales_;
        locales_ = nullptr;
    }
    static QTemporaryDir* locales_;
};
QTemporaryDir* DecimalCommaLocales::locales_ = nullptr;

TEST_F(DecimalCommaLocales, GiveTheSameSheetAsTheCLocale) {
    const QStringList parts{"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/workbook.xml",
                            "docProps/app.xml"};
    // The parts of a first workbook, written before the locale is changed, are what the later ones
    // must equal.
    std::map<QString, QString> expected;
    printToFile(report);
    for (const QString& part : parts) expected[part] = member(report.settings.outputFileName, part);
    // Makes sure that the reference itself has a decimal point; two sheets that were wrong in the
    // same way would otherwise compare as equal.
    ASSERT_TRUE(expected["xl/worksheets/sheet1.xml"].contains(QStringLiteral("<v>5925.01</v>")));

    // glibc searches this folder for compiled locales, so it must be set before setlocale() is
    // called.
    qputenv("LOCPATH", QFile::encodeName(locales_->path()));
    for (const char* name : {"pt_BR.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << "localedef made no " << name;
        // Asked while the locale is active, as localeconv() describes the current one. It proves
        // that the sheet really was written under a decimal comma.
        const bool comma = std::localeconv()->decimal_point == std::string(",");
        const QString xlsx = path(QString::fromLatin1(name) + ".xlsx");
        report.settings.outputFileName = xlsx;
        printToFile(report);
        // Back to "C" before the workbook is read and compared, so that only the writing happens
        // under the other locale.
        std::setlocale(LC_ALL, "C");
        EXPECT_TRUE(comma);
        for (const QString& part : parts)
            EXPECT_EQ(member(xlsx, part), expected[part]) << part.toStdString();
    }
    qunsetenv("LOCPATH");
}

TEST_F(SpreadsheetDevice, TextsAreWholeUpToTheCellLimitAndAlwaysWellFormed) {
    // More than the 32767 characters a spreadsheet cell can hold, so the text has to be cut.
    const QString huge = QString(40000, QLatin1Char('x'));
    // XML 1.0 allows neither U+FFFE, U+FFFF, U+0001 nor a lone surrogate such as U+D800, but it
    // does allow a tab. Four replacement characters and the untouched tab are therefore expected.
    const QString forbidden = QStringLiteral("Ana") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0x01) +
                              QChar(0xD800) + QStringLiteral("\tBia");
    trips.addRow({QStringLiteral("Gama"), QVariant(), huge, 1.0});
    // The forbidden character in the carrier's name sends it through the group heading as well as
    // through a detail cell.
    trips.addRow({QStringLiteral("Gama") + QChar(0xFFFE), QVariant(), forbidden, 2.0});
    printToFile(report);
    const QString xlsx = report.settings.outputFileName;
    EXPECT_TRUE(wellFormed(xlsx));
    // The loop checks only the cells it recognises, so these flags make the test fail if either
    // text is missing from the sheet.
    bool cut = false, replaced = false;
    for (const auto& [ref, cell] : cells(xlsx)) {
        if (cell.value.startsWith(QStringLiteral("xxx"))) {
            cut = true;
            // The marker counts towards the limit: text and marker together have exactly the
            // maximum length.
            EXPECT_EQ(cell.value.size(), XlsxWorkbook::maxTextLength);
            EXPECT_TRUE(cell.value.endsWith(XlsxWorkbook::cutMarker));
        }
        if (cell.value.startsWith(QStringLiteral("Ana"))) {
            replaced = true;
            EXPECT_EQ(cell.value, QString::fromUtf8("Ana\uFFFD\uFFFD\uFFFD\uFFFD\tBia"));
        }
    }
    EXPECT_TRUE(cut);
    EXPECT_TRUE(replaced);
}

// A failed write leaves the previous file byte for byte, no temporary file and one line.
TEST_F(SpreadsheetDevice, AFailedWriteKeepsThePreviousFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    QTemporaryDir small;
    // A file system of 256 KB gives a genuine "no space left" error without filling a real disk.
    if (::mount("tmpfs", QFile::encodeName(small.path()).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs could be mounted here: " << std::strerror(errno);
    // Declared after the temporary folder, so it unmounts before that folder is deleted, also when
    // an assertion leaves the test early. MNT_DETACH lets the unmount succeed even if something
    // there is still in use.
    struct Unmount {
        QByteArray where;
        ~Unmount() { ::umount2(where.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(small.path())};
    const QString target = QDir(small.path()).filePath(QStringLiteral("fretes.xlsx"));
    const QByteArray previous = "the previous workbook";
    {
        // The inner block closes the file, so the old content is on the disk before the report
        // tries to replace it.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }
    // Texts that compress badly, well over the space left.
    QString noise;
    // A fixed seed gives the same letters on every run. The unsigned arithmetic wraps around by
    // definition, and the upper bits are used because the low bits of such a generator repeat
    // quickly.
    quint32 state = 7;
    // 4000 texts of 200 letters make 800,000 letters. At about 4.7 bits for one of 26 letters,
    // even ideal compression needs some 470 KB, well above the 256 KB available.
    for (int i = 0; i < 4000; ++i) {
        noise.clear();
        for (int k = 0; k < 200; ++k) {
            state = state * 1103515245u + 12345u;
            noise += QChar(u'a' + (state >> 16) % 26);
        }
        trips.addRow({QStringLiteral("Delta"), QVariant(), noise, double(i)});
    }
    report.settings.outputFileName = target;
    // Stays empty if nothing is thrown, and then the first check below fails.
    QString message;
    try {
        printToFile(report);
    } catch (const Error& e) {
        message = e.message();
    }
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(message.contains(QLatin1Char('\n'))) << message.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write the spreadsheet")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No space left on device")))
        << message.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), previous);
    // Hidden entries are listed too, so a temporary file whose name starts with a dot would also
    // be noticed.
    EXPECT_EQ(QDir(small.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("fretes.xlsx")});
}

// Opening a FIFO for writing waits until someone reads from it, so the target has to be refused
// before it is opened.
TEST_F(SpreadsheetDevice, ATargetThatIsNoRegularFileIsRefused) {
    const QString fifo = path(QStringLiteral("pipe.xlsx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    report.settings.outputFileName = fifo;
    try {
        printToFile(report);
        FAIL() << "written into a FIFO";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a regular file")))
            << e.message().toStdString();
    }
    // QDir lists a FIFO only with the System flag. The pipe must still be there, with no other
    // file beside it.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("pipe.xlsx")});
}

}  // namespace
}  // namespace report
