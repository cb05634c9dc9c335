// erp-host's headless run of the report (--pdf / --xlsx) as a process: the file it writes, and
// bad input ending in one clear line, a non-zero exit and no file.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <utility>

#include "report_fixture.h"
#include "system_locale.h"

namespace report_test {
namespace {

struct HostRun {
    int exitCode = -1;
    QString err;
};

class HeadlessRun : public FreightReport {
protected:
    HostRun run(const QStringList& arguments,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(plugin_test::buildDir() + "/bin/erp-host",
                      QStringList{"--db", server.directory(), "--company", "1"} + arguments);
        EXPECT_TRUE(process.waitForFinished(180000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }
    // Standard error without the platform's own notices.
    static QStringList errorLines(const QString& err) {
        QStringList lines;
        for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
            if (!line.startsWith("QStandardPaths:")) lines << line;
        return lines;
    }

    // The workbook as LibreOffice Calc reads it, saved as CSV with the cells' values (not as
    // shown): one list of cells per row. Its own profile, so that parallel runs do not meet.
    QList<QStringList> libreOfficeRows(const QString& xlsx) {
        const QString out = dir.filePath("calc");
        QProcess office;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", out);
        office.setProcessEnvironment(env);
        office.start("soffice", {"--headless", "--norestore",
                                 "-env:UserInstallation=file://" + out + "/profile", "--convert-to",
                                 "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,"
                                 "false",
                                 "--outdir", out, xlsx});
        EXPECT_TRUE(office.waitForFinished(180000));
        QFile csv(QDir(out).filePath(QFileInfo(xlsx).completeBaseName() + ".csv"));
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly)) << office.readAllStandardError().toStdString();
        QList<QStringList> rows;
        for (const QByteArray& line : csv.readAll().split('\n')) {
            QStringList cells;
            QString cell;
            bool quoted = false;
            for (const QChar c : QString::fromUtf8(line)) {
                if (c == '"')
                    quoted = !quoted;
                else if (c == ',' && !quoted)
                    cells << std::exchange(cell, QString());
                else
                    cell += c;
            }
            rows << (cells << cell);
        }
        return rows;
    }

    QTemporaryDir dir;
    const QStringList march{"--report-company", "0", "--from", "01/03/2025", "--to", "31/03/2025"};
};

// The same report as the preview; its separators are the process locale's, its dates
// "dd/mm/yyyy" under every locale.
TEST_F(HeadlessRun, WritesTheReportWithTheLocalesSeparators) {
    struct Case {
        const char* locale;
        QStringList lines;
    };
    const Case cases[] = {
        {"pt_BR.UTF-8",
         {"Total: Viagens: 5 47 58 105 105 8.835,06 84,14", "Valor Líquido 3.421,00",
          "(1.765,09)"}},
        {"en_US.UTF-8",
         {"Total: Viagens: 5 47 58 105 105 8,835.06 84.14", "Valor Líquido 3,421.00",
          "(1,765.09)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        ASSERT_TRUE(testsupport::useLocale(env, c.locale, dir.path()));
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");  // erp-host picks the offscreen platform itself
        const QString pdf = dir.filePath(QStringLiteral("relatorio-%1.pdf").arg(c.locale));
        const HostRun result = run(march + QStringList{"--summary", "--pdf", pdf}, env);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList lines = pdfLines(pdf);
        for (const QString& line : c.lines) EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        EXPECT_TRUE(lines.contains("Período: 01/03/2025 a 31/03/2025"));
        const QString all = lines.join('\n');
        EXPECT_TRUE(all.contains(QRegularExpression("\\b10/03/2025\\b")));
        EXPECT_TRUE(all.contains(c.locale[0] == 'p' ? "1.234,56" : "1,234.56"));
    }
    // One carrier by its public code, farmer order, a page per carrier, to a workbook.
    const QString xlsx = dir.filePath("relatorio.xlsx");
    const HostRun result =
        run(march + QStringList{"--carrier", "72", "--order", "E", "--page-break", "--xlsx", xlsx});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile workbook(xlsx);
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
    EXPECT_TRUE(workbook.read(2) == "PK");
}

// Pictures for people: the filled window, the carrier search with its rows and the preview's
// first and last page, each a real image of the window's size.
TEST_F(HeadlessRun, ScreenshotsShowTheWindowTheSearchAndBothEndsOfThePreview) {
    const QString pictures = dir.filePath("imagens");
    const HostRun result =
        run(march + QStringList{"--carrier", "72", "--summary", "--screenshots", pictures});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList names{"1-parametros.png", "2-pesquisa-transportadora.png",
                            "3-previa-primeira-pagina.png", "4-previa-ultima-pagina.png"};
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files, QDir::Name), names);
    QImage window(QDir(pictures).filePath(names[0]));
    EXPECT_EQ(window.size(), QSize(530, 280));
    for (const QString& name : names.mid(1))
        EXPECT_GT(QImage(QDir(pictures).filePath(name)).width(), 400) << name.toStdString();
}

// The month's workbook in a real spreadsheet program: the trips' freight adds up to the
// report's total, each carrier's subtotal stands in the freight column, dates are dates and
// texts are whole.
TEST_F(HeadlessRun, LibreOfficeReadsTheMonthsWorkbookAsData) {
    const QString xlsx = dir.filePath("marco.xlsx");
    const HostRun result = run(march + QStringList{"--summary", "--xlsx", xlsx});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<QStringList> rows = libreOfficeRows(xlsx);
    qsizetype heading = -1;
    for (qsizetype r = 0; r < rows.size() && heading < 0; ++r)
        if (rows[r].value(0) == "Data" && rows[r].contains("Valor Frete")) heading = r;
    ASSERT_GE(heading, 0);
    const qsizetype freight = rows[heading].indexOf("Valor Frete");
    EXPECT_EQ(rows[heading].mid(0, 5),
              (QStringList{"Data", "Placa", "Tipo", "Nota Fiscal", "Pecuarista"}));
    double trips = 0, subtotals = 0;
    int tripRows = 0, subtotalRows = 0;
    QStringList texts;
    for (qsizetype r = heading + 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        texts << row;
        // Saved by value, a date cell is a date of LibreOffice's own form, not our text.
        // (entries have dates too, but no freight)
        if (QDate::fromString(row.value(0), "MM/dd/yyyy").isValid() &&
            !row.value(freight).isEmpty()) {
            ++tripRows;
            trips += row.value(freight).toDouble();
        } else if (row.value(0) == "Sub-total:") {
            ++subtotalRows;
            bool number = false;
            subtotals += row.value(freight).toDouble(&number);
            EXPECT_TRUE(number) << row.join('|').toStdString();
        } else if (row.value(0) == "Total:") {
            EXPECT_EQ(row.value(freight), "8835.06");
        }
    }
    EXPECT_EQ(tripRows, 5) << [&] {
        QString all;
        for (const QStringList& row : rows) all += row.join('|') + '\n';
        return all.toStdString();
    }();
    EXPECT_EQ(subtotalRows, 3);
    EXPECT_NEAR(trips, 8835.06, 0.001);
    EXPECT_NEAR(subtotals, 8835.06, 0.001);
    EXPECT_TRUE(texts.contains("Transportes Rota do Gado Ltda"));
    EXPECT_TRUE(texts.contains("1234, 1235"));  // the invoice list whole
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Lançamentos Avulsos")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Valor Líquido")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Análise por Tipo de Frota")));
}

TEST_F(HeadlessRun, BadInputIsOneLineNonZeroAndNoFile) {
    struct Case {
        const char* name;
        QStringList arguments;  // --pdf FILE is added unless given
        const char* error;      // the start of the one line on standard error
    };
    const QString out = dir.filePath("relatorio.pdf");
    const QStringList period{"--from", "01/03/2025", "--to", "31/03/2025"};
    const Case cases[] = {
        {"unknown option", QStringList{"--bogus"} + period, "erp-host: Unknown option 'bogus'"},
        {"no such date",
         {"--from", "31/02/2026", "--to", "31/03/2026"},
         "erp-host: --from: '31/02/2026' is no date DD/MM/YYYY"},
        {"text carrier code", QStringList{"--carrier", "abc"} + period,
         "erp-host: --carrier needs a carrier code of 0 or more"},
        {"missing date", {"--from", "01/03/2025"}, "erp-host: --to DD/MM/YYYY is missing"},
        {"bad order", QStringList{"--order", "X"} + period, "erp-host: --order is P"},
        {"report option without a file", QStringList{"--summary"}, "erp-host: --summary needs"},
        {"unwritable PDF path", period + QStringList{"--pdf", "/nonexistent/dir/relatorio.pdf"},
         "frete_compra: "},
        {"inverted period",
         {"--from", "31/03/2025", "--to", "01/03/2025"},
         "frete_compra: A Data inicial não pode ser maior que a final!"},
        {"missing server", QStringList{"--db", dir.filePath("nao-existe")} + period,
         "erp-host: ORA-12154"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(out);
        QStringList arguments = c.arguments;
        if (!arguments.contains("--pdf") && c.arguments != QStringList{"--summary"})
            arguments << "--pdf" << out;
        const HostRun result = run(arguments);
        EXPECT_NE(result.exitCode, 0);
        const QStringList lines = errorLines(result.err);
        ASSERT_EQ(lines.size(), 1) << result.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.error))) << lines[0].toStdString();
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

}  // namespace
}  // namespace report_test
