// Failures a PostgreSQL server brings, met in the report window: the server going down and
// coming back, a refused login, the connection lost in the middle of a report, a statement
// timeout. Each reaches the user as the library routes errors (the error dialog, or the default
// message box before the hand-over and when the dialog's own lookup cannot reach the server),
// leaves no window, data set or server query behind, and the next run works once the server,
// the login or the host's connection is back.
#include <QDate>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "artefacts.h"
#include "db/fault_injection.h"
#include "errors/U_Erro.h"
#include "forms/U_Preview.h"
#include "host/exports.h"
#include "host/library_lifecycle.h"
#include "host_connection.h"
#include "pg_cluster.h"
#include "plugin_fixture.h"
#include "process_census.h"
#include "report/viewer.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "scoped_env.h"
#include "server/postgres_admin.h"
#include "ui/date_edit.h"
#include "ui/scripted_interaction.h"

namespace {

using plugin_test::kPassword;
using plugin_test::kRolePassword;
using plugin_test::kUser;

// What one action showed the user.
struct Seen {
    QStringList errorDialogs;  // technical message of each showing of the error dialog
    QStringList errorTexts;    // the text each showing gave the user
    QStringList boxes;         // texts of the default message boxes
    std::optional<QString> hostError;
    int previewPages = -1;
};

class ServerFailures : public ::testing::Test {
protected:
    // One database for the suite: the server's objects, the test login and the freight month.
    static void SetUpTestSuite() {
        auto& cluster = testsupport::PgCluster::shared();
        database_ = new QString(cluster.createDatabase(QStringLiteral("falhas")));
        server::postgres::initDatabase(cluster.uri(databaseName()),
                                       {kUser, kPassword, kRolePassword});
        // Logins may not write the tables: the month is written as the database's owner.
        plugin_test::loadFreightMonth(cluster.uri(databaseName()));
    }
    static void TearDownTestSuite() {
        delete database_;
        database_ = nullptr;
    }
    static const QString& databaseName() { return *database_; }
    static QString serverUri() {
        return QStringLiteral("postgresql:///%1?host=%2")
            .arg(databaseName(), testsupport::PgCluster::shared().socketDir());
    }

    ServerFailures() {
        script.onModal = [this](ui::Form& form) { return answer(form); };
        host::libraryLoad();
    }
    ~ServerFailures() override {
        db::faults::reset();
        if (F_Rel_Frete_Compra) F_Rel_Frete_Compra->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibExit();
        host::libraryUnload();
        host_.reset();
    }

    // The scripted user: reads the error dialog and closes it, looks at the preview and closes it.
    int answer(ui::Form& form) {
        if (auto* dialog = qobject_cast<TF_Erro*>(&form)) {
            seen_.errorDialogs << dialog->sMensagemTecnica;
            seen_.errorTexts << dialog->Memo1->toPlainText();
            dialog->grab().save(
                testsupport::artefactDir(QStringLiteral("server-failures")) +
                QStringLiteral("/error-dialog-%1.png").arg(dialog->sMensagemTecnica.left(9)));
            dialog->SpeedButton1->click();
            return form.modalResult();
        }
        if (auto* preview = qobject_cast<TF_Preview*>(&form))
            seen_.previewPages = preview->ppViewer1->pageCount();
        return int(ui::ModalResult::Cancel);
    }

    // The host logs in, prepares its session and hands it over (DBSync).
    void handOver() {
        host_.reset();
        host_.emplace(serverUri(), 1);
        host_->handOver(1, 1, [this] { DBSync(0, host_->handle(), 0); });
    }

    // Opens the modeless report window for March 2025; an error it raises is the host's.
    Seen openWindow() {
        return act([] {
            Ex_F_Rel_Frete_Compra(0, 0);
            F_Rel_Frete_Compra->cxDateEdit1->setDate(QDate(2025, 3, 1));
            F_Rel_Frete_Compra->cxDateEdit2->setDate(QDate(2025, 3, 31));
        });
    }

    Seen preview() {
        return act([] { QTest::mouseClick(F_Rel_Frete_Compra->B_Visualiza, Qt::LeftButton); });
    }

    Seen act(const std::function<void()>& action) {
        seen_ = Seen();
        const size_t messagesBefore = script.messages.size();
        try {
            action();
        } catch (const std::exception& error) {
            seen_.hostError = QString::fromUtf8(error.what());
        }
        for (size_t i = messagesBefore; i < script.messages.size(); ++i)
            seen_.boxes << script.messages[i].text;
        return seen_;
    }

    static void expectPreviewed(const Seen& seen) {
        EXPECT_EQ(seen.errorDialogs, QStringList());
        EXPECT_EQ(seen.boxes, QStringList());
        EXPECT_FALSE(seen.hostError) << qPrintable(*seen.hostError);
        EXPECT_GT(seen.previewPages, 0);
    }

    // Only the default box showed, once, with the server's error `code`.
    static void expectDefaultBox(const Seen& seen, const char* code) {
        EXPECT_EQ(seen.errorDialogs, QStringList());
        EXPECT_FALSE(seen.hostError) << qPrintable(*seen.hostError);
        ASSERT_EQ(seen.boxes.size(), 1) << qPrintable(seen.boxes.join('\n'));
        EXPECT_TRUE(seen.boxes[0].startsWith(QLatin1String(code))) << qPrintable(seen.boxes[0]);
        EXPECT_LE(seen.previewPages, 0) << "no page was shown";
    }

    // No window, data set, hourglass or click guard is left, and, with `serverUp`, the login
    // runs nothing on the server.
    void expectNothingLeftBehind(const testsupport::ProcessCensus& before, bool serverUp = true) {
        const auto after = testsupport::ProcessCensus::take();
        const QString difference = after.difference(before);
        EXPECT_EQ(after.topLevelWidgets, before.topLevelWidgets) << qPrintable(difference);
        for (const QString& line : difference.split(u'\n'))
            EXPECT_FALSE(line.startsWith(QLatin1String("+ open data set"))) << qPrintable(line);
        EXPECT_FALSE(after.overrideCursor);
        EXPECT_FALSE(script.busy) << "the hourglass is still on";
        if (F_Rel_Frete_Compra) {
            EXPECT_TRUE(F_Rel_Frete_Compra->B_Visualiza->isEnabled());
        }
        if (!serverUp) return;
        EXPECT_EQ(testsupport::PgCluster::shared().psql(
                      QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1' "
                                     "AND state <> 'idle'")
                          .arg(kUser)),
                  QStringLiteral("0"));
    }

    // Ends every server session of the test login, as a server restart or an administrator does.
    static void dropLoginSessions() {
        testsupport::PgCluster::shared().psql(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE usename = '%1'")
                .arg(kUser));
    }

    static void setLoginPassword(const QString& password) {
        server::postgres::Connection admin(testsupport::PgCluster::shared().uri(databaseName()));
        server::postgres::setLoginPassword(admin, kUser, password, false);
    }

    // The deployment settings point at the database while the test lives.
    testsupport::ScopedEnv serverEnv_{"VORKA_SERVER", serverUri().toUtf8()};
    testsupport::ScopedEnv userEnv_{"VORKA_USER", kUser.toUtf8()};
    testsupport::ScopedEnv passwordEnv_{"VORKA_PASSWORD", kPassword.toUtf8()};
    testsupport::ScopedEnv roleEnv_{"VORKA_ROLE_PASSWORD", kRolePassword.toUtf8()};
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope_{script};
    std::optional<HostConnection> host_;
    Seen seen_;

private:
    static inline QString* database_ = nullptr;
};

// Before the hand-over the library logs in by itself. The server goes down under the open
// window: the first preview finds the connection gone, the next finds no server; once the
// server is back, the library logs in again and the preview works.
TEST_F(ServerFailures, ServerDownAndBackUnderTheLibrarysOwnConnection) {
    ASSERT_EQ(openWindow().hostError, std::nullopt);
    expectPreviewed(preview());
    const auto baseline = testsupport::ProcessCensus::take();

    auto& cluster = testsupport::PgCluster::shared();
    cluster.pause();
    struct Resume {
        ~Resume() { testsupport::PgCluster::shared().resume(); }
    } resumeAtTheEnd;
    expectDefaultBox(preview(), "ORA-03113");
    const Seen down = preview();
    expectDefaultBox(down, "ORA-12541");
    EXPECT_FALSE(down.boxes.value(0).contains(kPassword));
    expectNothingLeftBehind(baseline, false);

    cluster.resume();
    expectPreviewed(preview());
    expectNothingLeftBehind(baseline);
}

// A login the server refuses (its password changed by the administrator) fails the opening of
// the window: the default box shows the server's message, without either password, and the
// window stays open with nothing to show. Once the password is the configured one again, the
// library logs in at the next preview.
TEST_F(ServerFailures, RefusedLoginFailsTheOpeningWithoutThePassword) {
    const QString changed = QStringLiteral("trocada-pelo-DBA-91");
    setLoginPassword(changed);
    struct Restore {
        ~Restore() { setLoginPassword(kPassword); }
    } restoreAtTheEnd;
    const Seen refused = openWindow();
    expectDefaultBox(refused, "ORA-01017");
    for (const QString& secret : {kPassword, changed, kRolePassword})
        EXPECT_FALSE(refused.boxes.value(0).contains(secret));
    ASSERT_TRUE(F_Rel_Frete_Compra && F_Rel_Frete_Compra->isVisible());
    const auto census = testsupport::ProcessCensus::take();
    EXPECT_EQ(census.openDataSets, QStringList()) << qPrintable(census.openDataSets.join('\n'));
    expectDefaultBox(preview(), "ORA-01017");
    expectNothingLeftBehind(census);

    setLoginPassword(kPassword);
    expectPreviewed(preview());
}

// The host's connection is lost while the report is generated (after the trips and the logo, at
// the first carrier's entries). The error dialog cannot read its text from the server, so the
// default box shows the server's message; the preview is gone. The library cannot log in for the
// host: once the host has connected again and handed over, the preview works.
TEST_F(ServerFailures, ConnectionLostInTheMiddleOfTheReport) {
    handOver();
    ASSERT_EQ(openWindow().hostError, std::nullopt);
    expectPreviewed(preview());
    const auto baseline = testsupport::ProcessCensus::take();

    db::faults::recordStatements(true);
    db::faults::beforeStatement(3, dropLoginSessions);
    expectDefaultBox(preview(), "ORA-03113");
    const QStringList sent = db::faults::statementLog();
    ASSERT_GE(sent.size(), 3);
    EXPECT_TRUE(sent[2].simplified().startsWith(QLatin1String("select /*PRG# 8290*/ c.data")))
        << qPrintable(sent[2]);
    expectNothingLeftBehind(baseline);
    EXPECT_EQ(preview().boxes.value(0).left(9), QStringLiteral("ORA-03113"));

    handOver();
    expectPreviewed(preview());
    expectNothingLeftBehind(baseline);
}

// Another session holds a lock on the receivings past the host's statement timeout: the trips
// statement is cancelled, and the error dialog shows the catalogue's text for it. The
// connection goes on: once the lock is gone, the preview works.
TEST_F(ServerFailures, StatementTimeoutShowsTheErrorDialogAndTheConnectionGoesOn) {
    handOver();
    ASSERT_EQ(openWindow().hostError, std::nullopt);
    expectPreviewed(preview());
    const auto baseline = testsupport::ProcessCensus::take();
    {
        db::Query timeout;
        timeout.setDatabaseName(QStringLiteral("Data_Base"));
        timeout.setSql(
            {QStringLiteral("SELECT set_config('statement_timeout', '300', false) FROM DUAL")});
        timeout.open();
    }

    auto& cluster = testsupport::PgCluster::shared();
    QProcess locker;
    locker.start(QStringLiteral("psql"),
                 {QStringLiteral("-X"), QStringLiteral("-q"), cluster.uri(databaseName()),
                  QStringLiteral("-c"),
                  QStringLiteral("BEGIN; LOCK TABLE vorka_pec.recebimento_gado IN ACCESS "
                                 "EXCLUSIVE MODE; SELECT pg_sleep(120); COMMIT;")});
    ASSERT_TRUE(locker.waitForStarted());
    const QString lockHeld = QStringLiteral(
        "SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
        "WHERE c.relname = 'recebimento_gado' AND l.mode = 'AccessExclusiveLock' AND l.granted");
    for (int i = 0; i < 600 && cluster.psql(lockHeld, databaseName()) != QLatin1String("1"); ++i)
        QTest::qWait(50);
    ASSERT_EQ(cluster.psql(lockHeld, databaseName()), QStringLiteral("1"));

    const Seen cancelled = preview();
    cluster.psql(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE query LIKE '%pg_sleep(120)%' AND pid <> pg_backend_pid()"));
    locker.waitForFinished(30000);

    ASSERT_EQ(cancelled.errorDialogs.size(), 1) << qPrintable(cancelled.boxes.join('\n'));
    EXPECT_TRUE(cancelled.errorDialogs[0].startsWith(QLatin1String("ORA-01013")))
        << qPrintable(cancelled.errorDialogs[0]);
    EXPECT_TRUE(cancelled.errorTexts[0].startsWith(QStringLiteral("A operação foi cancelada")))
        << qPrintable(cancelled.errorTexts[0]);
    EXPECT_EQ(cancelled.boxes, QStringList());
    EXPECT_LE(cancelled.previewPages, 0) << "no page was shown";
    expectNothingLeftBehind(baseline);

    expectPreviewed(preview());
    expectNothingLeftBehind(baseline);
}

}  // namespace
