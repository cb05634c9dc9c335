// erp-host writes the freight report's PDF from the same demo data on a server directory and on
// a PostgreSQL database: the text of both files is the same except the emission time.
//
// PostgreSQL divides NUMBER exactly, as Oracle does, the embedded server in binary floating
// point: a freight per head of exactly half a cent (4391.70 / 20 = 219.585) lies just below the
// half there, and prints the same only because the formatter rounds 15 significant digits.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "child_process.h"
#include "pg_cluster.h"

namespace {

const QString kBin = QStringLiteral(FRETE_TEST_BINARY_DIR "/bin/");

using Result = testsupport::ChildResult;

QProcessEnvironment hostEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORKA_USER"), QStringLiteral("OPERADOR"));
    environment.insert(QStringLiteral("VORKA_PASSWORD"), QStringLiteral("senha do operador"));
    environment.insert(QStringLiteral("VORKA_ROLE_PASSWORD"), QStringLiteral("senha-do-papel-1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

Result run(const QString& program, const QStringList& args) {
    return testsupport::runChild(program, args, hostEnvironment());
}

// The PDF's text with the emission time ("Emissão: dd/mm/yyyy hh:mm") blanked.
QString pdfText(const QString& path) {
    const Result text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    static const QRegularExpression emission(
        QStringLiteral("(Emissão:\\s*)\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}"));
    return QString(text.out).replace(emission, QStringLiteral("\\1<time>"));
}

// Two erp-host processes at once on one PostgreSQL database, each with its own current company
// (the session's company prints its logo and is the report's company): each writes exactly the
// PDF it writes alone, and the two differ, so a session that saw the other's state would show.
TEST(ErpHostOnPostgres, TwoHostsAtOnceKeepTheirOwnCompany) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto& cluster = testsupport::PgCluster::shared();
    const QString database = cluster.createDatabase(QStringLiteral("hosts"));
    const Result made =
        run(kBin + QStringLiteral("vorka-demo"),
            {QStringLiteral("--db"), cluster.uri(database), QStringLiteral("--receivings"),
             QStringLiteral("1500"), QStringLiteral("--seed"), QStringLiteral("7")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString uri =
        QStringLiteral("postgresql:///%1?host=%2").arg(database, cluster.socketDir());
    const auto hostArgs = [&](int company, const QString& pdf) {
        return QStringList{QStringLiteral("--db"),      uri,
                           QStringLiteral("--company"), QString::number(company),
                           QStringLiteral("--from"),    QStringLiteral("01/01/2025"),
                           QStringLiteral("--to"),      QStringLiteral("31/12/2025"),
                           QStringLiteral("--pdf"),     pdf};
    };

    QStringList alone;
    for (int company : {1, 2}) {
        const QString pdf = dir.filePath(QStringLiteral("alone%1.pdf").arg(company));
        const Result written = run(kBin + QStringLiteral("erp-host"), hostArgs(company, pdf));
        ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
        alone << pdfText(pdf);
    }
    ASSERT_NE(alone[0], alone[1]);

    QProcessEnvironment environment = hostEnvironment();
    QProcess hosts[2];
    for (int i = 0; i < 2; ++i) {
        hosts[i].setProcessEnvironment(environment);
        hosts[i].start(kBin + QStringLiteral("erp-host"),
                       hostArgs(i + 1, dir.filePath(QStringLiteral("together%1.pdf").arg(i + 1))));
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(hosts[i].waitForFinished(300000));
        ASSERT_EQ(hosts[i].exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(hosts[i].exitCode(), 0) << hosts[i].readAllStandardError().toStdString();
        EXPECT_EQ(pdfText(dir.filePath(QStringLiteral("together%1.pdf").arg(i + 1))), alone[i])
            << "company " << i + 1;
    }
}

TEST(ErpHostOnTwoServers, FreightReportPdfTextIsTheSame) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto& cluster = testsupport::PgCluster::shared();
    const QString database = cluster.createDatabase(QStringLiteral("erp"));
    const QString directory = dir.filePath(QStringLiteral("server"));
    const QString superuser = cluster.uri(database);
    const QString uri =
        QStringLiteral("postgresql:///%1?host=%2").arg(database, cluster.socketDir());
    const QStringList demo = {QStringLiteral("--receivings"), QStringLiteral("1500"),
                              QStringLiteral("--seed"), QStringLiteral("5")};
    for (const QString& target : {directory, superuser}) {
        const Result made = run(kBin + QStringLiteral("vorka-demo"),
                                QStringList{QStringLiteral("--db"), target} + demo);
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }

    const struct {
        const char* name;
        QStringList args;
    } reports[] = {
        {"March, all companies, summary",
         {"--from", "01/03/2025", "--to", "31/03/2025", "--report-company", "0", "--summary"}},
        {"June, company 2, by farmer, a page per carrier",
         {"--from", "01/06/2025", "--to", "30/06/2025", "--report-company", "2", "--order", "E",
          "--page-break"}},
        {"The year, all companies",
         {"--from", "01/01/2025", "--to", "31/12/2025", "--report-company", "0"}},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(report.name);
        QStringList texts;
        for (const QString& server : {directory, uri}) {
            const QString pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(texts.size()));
            const Result written =
                run(kBin + QStringLiteral("erp-host"),
                    QStringList{QStringLiteral("--db"), server, QStringLiteral("--pdf"), pdf} +
                        report.args);
            ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
            texts << pdfText(pdf);
        }
        EXPECT_TRUE(texts[0].contains(QStringLiteral("<time>")));
        EXPECT_GT(texts[0].count(QLatin1Char('\n')), 40);
        const QStringList embedded = texts[0].split(QLatin1Char('\n'));
        const QStringList postgres = texts[1].split(QLatin1Char('\n'));
        EXPECT_EQ(embedded.size(), postgres.size());
        for (qsizetype i = 0; i < std::min(embedded.size(), postgres.size()); ++i)
            if (embedded[i] != postgres[i]) {
                ADD_FAILURE() << "line " << i + 1 << ":\n  " << embedded[i].toStdString() << "\n  "
                              << postgres[i].toStdString();
                break;
            }
    }
}

}  // namespace
