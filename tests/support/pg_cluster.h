// A throwaway PostgreSQL 15 cluster for the tests of one process: started on first use by
// scripts/pg-cluster in a temporary directory, reachable only through a Unix socket there, and
// removed when the process ends (by the destructor, or by the script's watcher after a crash).
#pragma once

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <stdexcept>

namespace testsupport {

class PgCluster {
public:
    // The process's cluster, started on the first call. Throws when it cannot start.
    static PgCluster& shared() {
        static PgCluster cluster;
        return cluster;
    }

    // The socket directory, for "postgresql:///DB?host=DIR" URIs.
    const QString& socketDir() const { return dir_; }

    // URI of database `db` as `user` (no password in it; the superuser needs none).
    QString uri(const QString& db = QStringLiteral("postgres"),
                const QString& user = QStringLiteral("postgres")) const {
        return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(db, dir_, user);
    }

    // Runs SQL as the superuser through psql, stopping at the first error; returns its output.
    QString psql(const QString& sql, const QString& db = QStringLiteral("postgres")) const {
        QProcess p;
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                 QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), uri(db),
                 QStringLiteral("-c"), sql});
        p.waitForFinished(120000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("psql failed: " + p.readAllStandardError().toStdString());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // A new empty database with a unique name; returns the name.
    QString createDatabase(const QString& prefix = QStringLiteral("t")) const {
        const QString name =
            prefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
        psql(QStringLiteral("CREATE DATABASE %1").arg(name));
        return name;
    }

    // Stops the server, as a server gone down does, and starts it again; the data stays.
    void pause() const { run({QStringLiteral("pause"), dir_}); }
    void resume() const { run({QStringLiteral("resume"), dir_}); }

    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;
    ~PgCluster() { run({QStringLiteral("stop"), dir_}); }

private:
    PgCluster() {
        // A short path: a socket path must fit in 107 bytes.
        dir_ = QStringLiteral("/tmp/frete-pg-%1-%2")
                   .arg(::getpid())
                   .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        const QString out = run({QStringLiteral("start"), dir_, QString::number(::getpid())});
        if (!out.startsWith(QStringLiteral("postgresql://")))
            throw std::runtime_error("could not start a PostgreSQL cluster");
    }

    static QString run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("bash"),
                QStringList{QStringLiteral(FRETE_TEST_SOURCE_DIR "/scripts/pg-cluster")} + args);
        p.waitForFinished(120000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("scripts/pg-cluster " + args.join(' ').toStdString() +
                                     " failed: " + p.readAllStandardError().toStdString());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QString dir_;
};

}  // namespace testsupport
