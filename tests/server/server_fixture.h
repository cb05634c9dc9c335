// A fresh embedded server per test, reached through the engine API on the alias "Data_Base".
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <utility>
#include <vector>

#include "db/db.h"

namespace servertest {

// Named values: bound by name to a statement's parameters, or the columns of an insert.
using Binds = std::vector<std::pair<QString, QVariant>>;

inline constexpr const char* kUser = "TESTE";
inline constexpr const char* kPassword = "senha de teste";
inline constexpr const char* kRolePassword = "PAPELDETESTE0123456789ABCDEFG";

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString directory() const { return dir_.path(); }
    db::Database& database() { return *database_; }
    db::ParamList connectionParams(const QString& user, const QString& password) const;

    void exec(const QStringList& lines, const Binds& binds = {});
    void exec(const QString& sql, const Binds& binds = {}) { exec(QStringList{sql}, binds); }
    void insert(const QString& table, const Binds& columns);
    std::unique_ptr<db::Query> open(const QStringList& lines, const Binds& binds = {});
    QVariant scalar(const QString& sql, const Binds& binds = {});
    qint64 count(const QString& table);

    // Writes a blob column through SQLite directly (the engine binds no blobs).
    void writeBlob(const QString& table, const QString& column, const QString& keyColumn,
                   qint64 key, const QByteArray& bytes);

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::Database> database_;
};

void bind(db::Query& query, const Binds& binds);

// The lines of server/statements/<name>, the statements as the report defines them.
QStringList statement(const QString& name);

// Every remaining row of an open query, each keyed by its field names in capitals.
std::vector<QVariantMap> rows(db::Query& query);

}  // namespace servertest
