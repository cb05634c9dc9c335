// ROUND and TRUNC of numbers on the embedded server: the quick digits (std::to_chars) against
// the decimal text they replace (roundDecimalText), bit for bit, on random doubles of every
// size, on money amounts and on the halves where rounding decides.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "number_functions.h"

namespace {

using db::sqlite::roundDecimal;
using db::sqlite::roundDecimalText;

// Equal as stored: the same bits, so -0.0 is not 0.0.
void expectSameBits(double value, int places, bool truncate) {
    const double quick = roundDecimal(value, places, truncate);
    const double text = roundDecimalText(value, places, truncate);
    RC_ASSERT(std::bit_cast<std::uint64_t>(quick) == std::bit_cast<std::uint64_t>(text));
}

RC_GTEST_PROP(DbRoundDecimal, AnyDoubleRoundsAsItsDecimalText, (std::uint64_t bits)) {
    const double value = std::bit_cast<double>(bits);
    RC_PRE(std::isfinite(value));
    expectSameBits(value, *rc::gen::inRange(-30, 31), *rc::gen::arbitrary<bool>());
}

RC_GTEST_PROP(DbRoundDecimal, MoneyAndHalvesRoundAsTheirDecimalText,
              (std::int64_t cents, bool negative)) {
    // A freight value over a distance, a price with a half cent, a whole amount with .5.
    const double amount = static_cast<double>(cents % 10'000'000'000) / 100.0;
    const double values[] = {amount / static_cast<double>(1 + *rc::gen::inRange(0, 5000)),
                             amount + 0.005, std::trunc(amount) + 0.5,
                             (static_cast<double>(cents % 1'000'000) + 0.5) / 1000.0};
    for (double value : values)
        for (int places : {-3, -1, 0, 1, 2, 3, 7})
            for (bool truncate : {false, true})
                expectSameBits(negative ? -value : value, places, truncate);
}

TEST(DbRoundDecimal, EdgesRoundAsTheirDecimalText) {
    // Exact ties at the 15th digit (the text path), the largest and smallest doubles, values
    // whose 15 digits carry into a new digit, scales beyond 10^22.
    const double values[] = {0.5,
                             1.5,
                             2.5,
                             0.125,
                             123456789012345.5,
                             1e15 + 0.5,
                             1.005,
                             2.675,
                             1e-320,
                             5e-324,
                             1.7976931348623157e308,
                             0.045,
                             99999.995,
                             0.000123449999,
                             9.999999999999999e22};
    for (double value : values)
        for (int places = -40; places <= 40; ++places)
            for (bool truncate : {false, true})
                for (double sign : {1.0, -1.0}) {
                    SCOPED_TRACE(testing::Message() << value << " " << places << " " << truncate);
                    const double quick = roundDecimal(sign * value, places, truncate);
                    const double text = roundDecimalText(sign * value, places, truncate);
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick),
                              std::bit_cast<std::uint64_t>(text));
                }
    // Oracle's NUMBER results: decimal digits, half away from zero.
    EXPECT_EQ(roundDecimal(1.005, 2), 1.01);
    EXPECT_EQ(roundDecimal(2.675, 2), 2.68);
    EXPECT_EQ(roundDecimal(-0.125, 2), -0.13);
    EXPECT_EQ(roundDecimal(1234.5, -2), 1200);
    EXPECT_EQ(roundDecimal(15.79, 1, true), 15.7);
}

}  // namespace
