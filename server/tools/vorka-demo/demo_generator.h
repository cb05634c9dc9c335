// Deterministic demo data for a fresh server: companies, carriers, farmers with rural
// properties, fleet types, a year of purchase orders with their receivings, items and
// invoices, and the carriers' current-account entries.
#pragma once

#include <sqlite3.h>

#include <QString>
#include <cstdint>

namespace demo {

struct DemoOptions {
    int receivings = 1000;
    std::uint64_t seed = 1;
    int year = 2025;         // slaughter dates fall in this year
    QString accountingUser;  // login that gets pending accounting inconsistencies
};

struct DemoSummary {
    long long companies = 0, carriers = 0, farmers = 0, properties = 0, orders = 0, receivings = 0,
              attachedReceivings = 0, items = 0, invoices = 0, entries = 0;
};

// Inserts everything in one transaction on a connection with every schema attached and
// created. The server must hold no demo data yet. Throws std::runtime_error on failure.
DemoSummary generateDemoData(sqlite3* db, const DemoOptions& options);

}  // namespace demo
