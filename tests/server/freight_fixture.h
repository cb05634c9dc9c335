// The statements' edge cases: the shared freight fixture (tests/support/freight_fixture.sql) and
// on top of it receivings that are complete or lack one of the links the report joins (fleet
// type, carrier, property, postal code, city), plus invoices.
#pragma once

#include <QDate>

#include "server_fixture.h"

namespace servertest {

// Internal ids differ from public codes so that mixing them up shows.
enum Ids : int {
    kCarrierRota = 501,        // code 71, carrier
    kCarrierPantaneiro = 502,  // code 72, carrier
    kCarrierZebu = 503,        // code 73, carrier, no trips here
    kCarrierDAvila = 504,      // code 74, carrier, no trips
    kFarmerJoao = 601,         // code 81
    kFarmerMaria = 602,        // code 82
    kCarrierRotaCode = 71,
    kCarrierPantaneiroCode = 72,
};

class FreightDataTest : public ServerTest {
protected:
    void SetUp() override;

    // Runs the shared fixture's statements as the administrator.
    void loadSharedFixture();

    // Parameters of the trips and analysis statements for March 2025.
    static Binds marchParams(double company = 0, double carrier = 0);

    // Inserts a receiving of order 901 (company 1, March) complete unless overridden.
    void insertReceiving(int id, const Binds& overrides);

    static QDate march(int day) { return QDate(2025, 3, day); }
};

}  // namespace servertest
