// The secrets audit. With the login password and the role password set to distinctive values,
// the hand-over, a connection the plug-in opens itself, a refused login, a refused role and an
// error in a report window run, and every place a secret could land is searched for them in
// their common encodings: standard output and error, what the user was shown (messages, titles,
// clipboard, widget texts), the text of every PDF and workbook produced, the server's files with
// their journals, every file the process holds open (SQLite's unlinked temporary files too), and
// whatever was written to the home, configuration and temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>
#include <cstdio>
#include <optional>

#include "errors/U_Erro.h"
#include "host/exports.h"
#include "host/library_lifecycle.h"
#include "host_connection.h"
#include "plugin_fixture.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "scoped_env.h"
#include "server/admin.h"
#include "ui/date_edit.h"
#include "ui/form.h"
#include "ui/scripted_interaction.h"

namespace {

const QString kUser = QStringLiteral("AUDITOR");
// Distinctive values that nothing prints by chance. The role password has the deployed form:
// 29 capital letters and digits.
const QString kLoginSecret = QStringLiteral("Lq7#Senha-Auditoria-9Zx");
const QString kRoleSecret = QStringLiteral("AUDIT7ROLE3SECRET9Q2W8E4R6T1K");
// What a user mistyped is as secret as the right password.
const QString kWrongLogin = QStringLiteral("Errada#Login-5Kp3Vw");
const QString kWrongRole = QStringLiteral("WRONG8ROLE4PASSWORD2X7Y9Z3K5M");

struct Pattern {
    QString name;  // "role password as UTF-16LE": never the secret itself
    QByteArray bytes;
};

// The base64 text of `bytes` inside a longer encoded text, for each of the three byte
// alignments: only the characters that depend on `bytes` alone.
QList<QByteArray> base64Cores(const QByteArray& bytes) {
    QList<QByteArray> cores;
    for (int lead = 0; lead < 3; ++lead) {
        const QByteArray encoded = (QByteArray(lead, '\0') + bytes).toBase64();
        const qsizetype from = lead ? 4 : 0;  // the first group holds bytes before the secret
        const qsizetype to = (lead + bytes.size()) / 3 * 4;  // the last group may hold bytes after
        cores << encoded.mid(from, to - from);
    }
    return cores;
}

std::vector<Pattern> patternsOf(const QString& name, const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    QByteArray utf16le, utf16be;
    for (const QChar c : secret) {
        const char low = char(c.unicode() & 0xff), high = char(c.unicode() >> 8);
        utf16le.append(low).append(high);
        utf16be.append(high).append(low);
    }
    std::vector<Pattern> patterns{
        {name + " as UTF-8", utf8},
        {name + " in capitals", secret.toUpper().toUtf8()},
        {name + " in small letters", secret.toLower().toUtf8()},
        {name + " as UTF-16LE", utf16le},
        {name + " as UTF-16BE", utf16be},
        {name + " as hex", utf8.toHex()},
        {name + " as HEX", utf8.toHex().toUpper()},
    };
    for (const QByteArray& core : base64Cores(utf8))
        patterns.push_back({name + " as base64", core});
    return patterns;
}

const std::vector<Pattern>& allPatterns() {
    static const std::vector<Pattern> patterns = [] {
        std::vector<Pattern> all;
        for (const auto& [name, secret] : {std::pair{"login password", kLoginSecret},
                                           {"role password", kRoleSecret},
                                           {"refused login password", kWrongLogin},
                                           {"refused role password", kWrongRole}}) {
            for (Pattern& p : patternsOf(QString::fromLatin1(name), secret))
                all.push_back(std::move(p));
        }
        return all;
    }();
    return patterns;
}

// Which secrets `bytes` holds, in which encoding.
QStringList secretsIn(const QByteArray& bytes) {
    QStringList found;
    for (const Pattern& p : allPatterns())
        if (bytes.contains(p.bytes)) found << p.name;
    return found;
}

// A file read by a child process: closing a descriptor of a file that SQLite has open in this
// process would drop SQLite's POSIX locks on it.
QByteArray readFromOutside(const QString& path) {
    QProcess cat;
    cat.start(QStringLiteral("cat"), {path});
    cat.waitForFinished(60000);
    return cat.readAllStandardOutput();
}

// Every file below `directory`, hidden ones included: "name: secret as encoding" per finding.
QStringList secretsInDirectory(const QString& directory, int* files = nullptr) {
    QStringList found;
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (files) ++*files;
        for (const QString& secret : secretsIn(readFromOutside(path)))
            found << QDir(directory).relativeFilePath(path) + ": " + secret;
    }
    return found;
}

// Every regular file this process holds open, unlinked ones too (SQLite's temporary files).
QStringList secretsInOpenFiles(int* files = nullptr) {
    QStringList found;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(::getpid());
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                 QDir::System | QDir::Hidden)) {
        struct stat status {};
        if (::fstat(fd.toInt(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (files) ++*files;
        const QString path = fds + '/' + fd;
        for (const QString& secret : secretsIn(readFromOutside(path)))
            found << QFile::symLinkTarget(path) + ": " + secret;
    }
    return found;
}

// The text pdftotext reads from a PDF.
QByteArray pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    return pdftotext.readAllStandardOutput();
}

// Every part of a workbook unpacked: the shared strings, and the sheets with their inline
// strings (the engine writes those).
QByteArray workbookText(const QString& path) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// Standard output and error of this process, into files while the guard lives. What was
// captured is passed on to the real ones at the end, so nothing printed meanwhile is lost.
class CapturedOutput {
public:
    CapturedOutput() {
        for (int i = 0; i < 2; ++i) {
            files_[i].open();
            std::fflush(i == 0 ? stdout : stderr);
            saved_[i] = ::dup(i + 1);
            ::dup2(files_[i].handle(), i + 1);
        }
    }
    ~CapturedOutput() { finish(); }

    // Standard output followed by standard error.
    QByteArray finish() {
        if (saved_[0] < 0) return text_;
        for (int i = 0; i < 2; ++i) {
            std::fflush(i == 0 ? stdout : stderr);
            ::dup2(saved_[i], i + 1);
            ::close(saved_[i]);
            saved_[i] = -1;
            files_[i].seek(0);
            const QByteArray text = files_[i].readAll();
            std::fwrite(text.constData(), 1, size_t(text.size()), i == 0 ? stdout : stderr);
            text_ += text;
        }
        return text_;
    }

private:
    QTemporaryFile files_[2];
    int saved_[2] = {-1, -1};
    QByteArray text_;
};

// Every text the widgets of the process show: titles, tool tips, edit and label texts.
QByteArray widgetTexts() {
    QStringList texts;
    for (const QWidget* widget : QApplication::allWidgets()) {
        texts << widget->windowTitle() << widget->toolTip() << widget->statusTip();
        for (const char* property : {"text", "plainText", "currentText", "title"}) {
            const QVariant value = widget->property(property);
            if (value.canConvert<QString>()) texts << value.toString();
        }
    }
    return texts.join('\n').toUtf8();
}

// Everything the scripted interaction recorded that a user would have seen or copied.
QByteArray recordedTexts(const ui::ScriptedInteraction& script) {
    QStringList texts{script.clipboard};
    for (const ui::Message& m : script.messages) texts << m.title << m.text;
    for (const ui::MessageCaptions& c : script.messageCaptions) {
        texts << c.title;
        for (const auto& button : c.buttons) texts << button.second;
    }
    for (const auto& showing : script.modalShowings) texts << showing.caption;
    for (const ui::FileRequest& r : script.saveRequests) texts << r.title << r.fileName;
    for (const ui::PrintChoice& c : script.printChoices)
        texts << c.fileName << c.pdfFileName << c.archiveFileName;
    texts << script.openedFiles;
    return texts.join('\n').toUtf8();
}

// Fails naming each finding of a search of `place`.
void expectNoSecret(const QString& place, const QStringList& found) {
    EXPECT_TRUE(found.isEmpty()) << qPrintable(place) << ": " << qPrintable(found.join(", "));
}

// One server for the suite, made with the audit's passwords and the small freight month.
class SecretsAudit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        for (const char* folder : {"config", "data", "cache", "runtime", "tmp"})
            QDir().mkpath(homeDir() + '/' + folder);
        QFile::setPermissions(homeDir() + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        server::provisionServer(serverDir(), {kUser, kLoginSecret, kRoleSecret},
                                server::HashCost::lowest());
        plugin_test::loadFreightMonth(serverDir());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QString serverDir() { return dir_->filePath(QStringLiteral("servidor")); }
    static QString outputPath(const QString& name) { return dir_->filePath(name); }
    // Home, configuration, cache, runtime and temporary folders of this process and of
    // erp-host: whatever is written there is searched too.
    static QString homeDir() { return dir_->filePath(QStringLiteral("casa")); }

    void TearDown() override {
        expectNoSecret(QStringLiteral("home and temporary folders"), secretsInDirectory(homeDir()));
    }

    void expectServerClean(const QString& when) {
        int files = 0;
        expectNoSecret("server files " + when, secretsInDirectory(serverDir(), &files));
        EXPECT_GT(files, 5) << "the server's schema files are searched";
    }
    void expectOpenFilesClean(const QString& when) {
        int files = 0;
        expectNoSecret("open files " + when, secretsInOpenFiles(&files));
        EXPECT_GT(files, 0);
    }

    testsupport::ScopedEnv serverEnv_{"VORKA_SERVER", serverDir().toUtf8()};
    testsupport::ScopedEnv userEnv_{"VORKA_USER", kUser.toUtf8()};
    testsupport::ScopedEnv passwordEnv_{"VORKA_PASSWORD", kLoginSecret.toUtf8()};
    testsupport::ScopedEnv roleEnv_{"VORKA_ROLE_PASSWORD", kRoleSecret.toUtf8()};
    testsupport::ScopedEnv homeEnv_{"HOME", homeDir().toUtf8()};
    testsupport::ScopedEnv configEnv_{"XDG_CONFIG_HOME", (homeDir() + "/config").toUtf8()};
    testsupport::ScopedEnv dataEnv_{"XDG_DATA_HOME", (homeDir() + "/data").toUtf8()};
    testsupport::ScopedEnv cacheEnv_{"XDG_CACHE_HOME", (homeDir() + "/cache").toUtf8()};
    testsupport::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", (homeDir() + "/runtime").toUtf8()};
    testsupport::ScopedEnv tmpEnv_{"TMPDIR", (homeDir() + "/tmp").toUtf8()};

private:
    static inline QTemporaryDir* dir_ = nullptr;
};

// The audit can fail: a secret planted in any of its encodings is found in a server file, in
// an open unlinked file and in a text.
TEST_F(SecretsAudit, FindsAPlantedSecretInEveryEncoding) {
    const std::vector<Pattern> planted = patternsOf(QStringLiteral("role password"), kRoleSecret);
    for (size_t i = 0; i < planted.size(); ++i) {
        const Pattern& p = planted[i];
        SCOPED_TRACE(p.name.toStdString());
        // Junk before the secret moves it to every byte alignment.
        const QByteArray bytes = QByteArray(int(i % 3) + 17, '\x5a') + p.bytes + "\r\n tail";
        EXPECT_TRUE(secretsIn(bytes).contains(p.name));

        const QString path = serverDir() + "/plantado-wal";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_TRUE(secretsInDirectory(serverDir()).contains("plantado-wal: " + p.name));
        QFile::remove(path);

        QTemporaryFile open;
        ASSERT_TRUE(open.open());
        open.write(bytes);
        open.flush();
        const QString openPath = open.fileName();
        QFile::remove(openPath);  // unlinked, as SQLite leaves its temporary files
        EXPECT_FALSE(secretsInOpenFiles().filter(p.name).isEmpty());
    }
    // Whole base64 texts of a longer value are found at every alignment.
    for (int lead = 0; lead < 3; ++lead) {
        const QByteArray value = QByteArray("PASSWORD=").left(lead + 6) + kLoginSecret.toUtf8();
        EXPECT_TRUE(secretsIn(value.toBase64()).contains("login password as base64")) << lead;
    }
    expectNoSecret(QStringLiteral("server after planting"), secretsInDirectory(serverDir()));
}

// The hand-over as erp-host makes it, in this process: the server files after DBSync, while a
// modeless and a modal report window are open, the report printed to a PDF file, and an error
// in the report window with its technical text copied to the clipboard.
TEST_F(SecretsAudit, HandOverReportWindowsAndTheirErrors) {
    std::optional<CapturedOutput> output(std::in_place);
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    QStringList errorMemos;
    script.onModal = [&](ui::Form& form) {
        if (auto* dialog = qobject_cast<TF_Erro*>(&form)) {
            errorMemos << dialog->Memo1->toPlainText();
            dialog->Copiarinformaestcnicas1->trigger();
        } else if (qobject_cast<TF_Rel_Frete_Compra*>(&form)) {
            expectServerClean(QStringLiteral("while a modal report window is open"));
            expectOpenFilesClean(QStringLiteral("while a modal report window is open"));
        }
        return form.modalResult();
    };
    const QString pdf = outputPath(QStringLiteral("janela.pdf"));
    QString printTo = pdf;
    script.onPrint = [&printTo](ui::PrintChoice& choice) {
        choice.output = ui::PrintChoice::Output::PdfFile;
        choice.fileName = printTo;
        return true;
    };

    host::libraryLoad();
    {
        HostConnection host(serverDir(), 1);
        host.handOver(1, 1, [&host] { DBSync(0, host.handle(), 0); });
        expectServerClean(QStringLiteral("after DBSync"));

        Ex_F_Rel_Frete_Compra(0, 0);
        const QPointer<TF_Rel_Frete_Compra> window = F_Rel_Frete_Compra;
        ASSERT_TRUE(window);
        QCoreApplication::processEvents();
        expectServerClean(QStringLiteral("while a modeless report window is open"));
        expectOpenFilesClean(QStringLiteral("while a modeless report window is open"));

        window->cxDateEdit1->setDate(QDate(2025, 3, 1));
        window->cxDateEdit2->setDate(QDate(2025, 3, 31));
        window->dados.Rpt_Relatorio.settings.showPrintDialog = true;
        window->B_Imprime->click();
        const QByteArray text = pdfText(pdf);
        EXPECT_TRUE(text.contains("Fretes sobre Compras")) << text.left(300).toStdString();
        expectNoSecret(QStringLiteral("text of the printed PDF"), secretsIn(text));
        expectNoSecret(QStringLiteral("bytes of the printed PDF"), secretsIn(readFromOutside(pdf)));

        // An error in the report window: the PDF cannot be written.
        printTo = outputPath(QStringLiteral("nao-existe/janela.pdf"));
        window->B_Imprime->click();
        ASSERT_EQ(errorMemos.size(), 1) << "the error reaches the error dialog";
        EXPECT_FALSE(script.clipboard.isEmpty());
        expectNoSecret(QStringLiteral("the error dialog"),
                       secretsIn((errorMemos.join('\n') + F_Erro->sMensagemTecnica).toUtf8()));

        Ex_F_Rel_Frete_Compra(0, 1);
        EXPECT_EQ(script.modalShowings.back().className, QStringLiteral("TF_Rel_Frete_Compra"));
        expectNoSecret(QStringLiteral("widget texts"), secretsIn(widgetTexts()));
        window->close();  // the host closes its modeless window
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    LibExit();
    host::libraryUnload();
    expectNoSecret(QStringLiteral("what the user was shown"), secretsIn(recordedTexts(script)));
    expectServerClean(QStringLiteral("after the host closed its connection"));
    expectNoSecret(QStringLiteral("standard output and error"), secretsIn(output->finish()));
}

// Without DBSync the report window makes the plug-in log in by itself and enable the role; a
// refused login and a refused role end in the default message box.
TEST_F(SecretsAudit, SelfOpenedConnectionAndRefusedLoginOrRole) {
    const struct {
        const char* name;
        QString login, role;
        const char* shown;  // what the message box shows; null: no message
    } cases[] = {
        {"self-opened connection", kLoginSecret, kRoleSecret, nullptr},
        {"refused login", kWrongLogin, kRoleSecret, "ORA-01017"},
        {"refused role", kLoginSecret, kWrongRole, "ORA-01979"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ScopedEnv login("VORKA_PASSWORD", c.login.toUtf8());
        const testsupport::ScopedEnv role("VORKA_ROLE_PASSWORD", c.role.toUtf8());
        std::optional<CapturedOutput> output(std::in_place);
        ui::ScriptedInteraction script;
        ui::ScopedInteraction scope(script);
        QString entryError;
        host::libraryLoad();
        try {
            Ex_F_Rel_Frete_Compra(0, 0);
        } catch (const std::exception& error) {
            entryError = QString::fromUtf8(error.what());
        }
        QCoreApplication::processEvents();
        const QByteArray shown = recordedTexts(script) + entryError.toUtf8();
        if (c.shown) {
            EXPECT_TRUE(shown.contains(c.shown)) << shown.toStdString();
        } else {
            EXPECT_TRUE(script.messages.empty()) << shown.toStdString();
            EXPECT_TRUE(entryError.isEmpty()) << entryError.toStdString();
        }
        expectNoSecret(QStringLiteral("what the user was shown"), secretsIn(shown));
        expectNoSecret(QStringLiteral("widget texts"), secretsIn(widgetTexts()));
        expectServerClean(QStringLiteral("while the report window is open"));
        expectOpenFilesClean(QStringLiteral("while the report window is open"));
        if (F_Rel_Frete_Compra) F_Rel_Frete_Compra->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LibExit();
        host::libraryUnload();
        expectNoSecret(QStringLiteral("standard output and error"), secretsIn(output->finish()));
    }
}

// erp-host as a process: the headless runs to a PDF and a workbook, a scripted modal window,
// and the host's own refused login and role.
TEST_F(SecretsAudit, ErpHostRuns) {
    const QStringList march{"--db", serverDir(), "--company",  "1",    "--report-company",
                            "0",    "--from",    "01/03/2025", "--to", "31/03/2025"};
    const QString pdf = outputPath(QStringLiteral("headless.pdf"));
    const QString xlsx = outputPath(QStringLiteral("headless.xlsx"));
    const struct {
        const char* name;
        QStringList arguments;
        const char* variable;  // set to `value` for this run
        QString value;
        int exitCode;
        const char* error;  // on standard error
    } runs[] = {
        {"PDF", march + QStringList{"--summary", "--pdf", pdf}, nullptr, {}, 0, nullptr},
        {"workbook", march + QStringList{"--xlsx", xlsx}, nullptr, {}, 0, nullptr},
        {"modal window",
         {"--db", serverDir(), "--open-report", "modal", "--close-after", "300"},
         nullptr,
         {},
         0,
         nullptr},
        {"refused login",
         {"--db", serverDir(), "--close-after", "0"},
         "VORKA_PASSWORD",
         kWrongLogin,
         1,
         "ORA-01017"},
        {"refused role",
         {"--db", serverDir(), "--close-after", "0"},
         "VORKA_ROLE_PASSWORD",
         kWrongRole,
         1,
         "ORA-01979"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (run.variable) env.insert(QString::fromLatin1(run.variable), run.value);
        QProcess host;
        host.setProcessEnvironment(env);
        host.start(plugin_test::buildDir() + "/bin/erp-host", run.arguments);
        ASSERT_TRUE(host.waitForFinished(180000));
        const QByteArray out = host.readAllStandardOutput(), err = host.readAllStandardError();
        EXPECT_EQ(host.exitCode(), run.exitCode) << err.toStdString();
        if (run.error) {
            EXPECT_TRUE(err.contains(run.error)) << err.toStdString();
        }
        expectNoSecret(QStringLiteral("standard output"), secretsIn(out));
        expectNoSecret(QStringLiteral("standard error"), secretsIn(err));
        expectServerClean(QStringLiteral("after erp-host"));
    }
    const QByteArray text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Fretes sobre Compras"));
    expectNoSecret(QStringLiteral("text of the PDF"), secretsIn(text));
    expectNoSecret(QStringLiteral("bytes of the PDF"), secretsIn(readFromOutside(pdf)));
    const QByteArray strings = workbookText(xlsx);
    EXPECT_TRUE(strings.contains("Fretes sobre Compras")) << strings.left(300).toStdString();
    expectNoSecret(QStringLiteral("strings of the workbook"), secretsIn(strings));
}

}  // namespace
