// The ERP's own connection: logs in, prepares the session as the ERP does, and writes the
// hand-over rows that the plug-in's DBSync reads.
#pragma once

#include <QString>
#include <memory>

#include "db/db.h"

class HostConnection {
public:
    // Logs in to `serverDirectory` with VORKA_USER / VORKA_PASSWORD, enables the role with
    // VORKA_ROLE_PASSWORD and makes `company` current.
    HostConnection(const QString& serverDirectory, int company);
    ~HostConnection();
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    db::Handle handle() const { return handle_; }

    // SERVER NAME, USER NAME, PASSWORD, LANGUAGE, DEFAULT COMPANY, in this order.
    void writeHandOver(int language, int company);

private:
    void exec(const QString& sql, const QString& param = {}, const QVariant& value = {});

    QString serverDirectory_;
    db::Handle handle_ = 0;
    std::unique_ptr<db::Database> database_;
};
