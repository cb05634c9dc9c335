// The ERP's own connection: logs in, prepares the session as the ERP does, and hands its
// connection parameters over to the plug-in's DBSync through the hand-over rows.
#pragma once

#include <QString>
#include <functional>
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

    // Writes the hand-over rows (SERVER NAME, USER NAME, PASSWORD, LANGUAGE, DEFAULT COMPANY, in
    // this order), runs `sync` (the plug-in's DBSync) and then removes whatever rows are left,
    // whether `sync` succeeded or threw. The rows belong to this connection alone.
    void handOver(int language, int company, const std::function<void()>& sync);

private:
    void writeHandOver(int language, int company);
    void removeHandOver();
    void exec(const QString& sql, const QString& param = {}, const QVariant& value = {});

    QString serverDirectory_;
    db::Handle handle_ = 0;
    std::unique_ptr<db::Database> database_;
};
