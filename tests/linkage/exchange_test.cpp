// The cross-unit swap, from outside (the program's line and the names it shares)
// and from inside: this test is linked with the swap unit alone and owns buf
// itself, so it sees bufp0 as the linker left it, before any code has run.
#include <gtest/gtest.h>

#include <sstream>

#include "../../linkage/exchange.h"
#include "harness.h"
#include "object_files.h"

int buf[2] = {1, 2};

namespace {

TEST(Exchange, PrintsTheSwappedPair)
{
    harness::Outcome run = harness::run({harness::bin("exchange")});
    EXPECT_EQ(run.out, "The swapped numbers are 2 1 \n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Exchange, SharesItsDataByThePlainNames)
{
    std::map<std::string, char> symbols = harness::defined_symbols(harness::bin("exchange"));
    EXPECT_EQ(symbols["buf"], 'D');
    EXPECT_EQ(symbols["bufp0"], 'D') << "bufp0 must be initialised data, set by the linker";
    EXPECT_EQ(symbols["bufp1"], 'B') << "bufp1 must start as zero-filled data";
    EXPECT_EQ(symbols["swap"], 'T');
    EXPECT_EQ(symbols["main"], 'T');
}

// The units are linked as they were compiled, whatever the driver's default.
TEST(Exchange, UnitsArePositionIndependent)
{
    std::istringstream units(ORVANTA_EXCHANGE_UNITS);
    int seen = 0;
    for (std::string unit; std::getline(units, unit, '|'); ++seen)
        EXPECT_EQ(harness::position_dependent_relocations(unit), "") << unit;
    EXPECT_EQ(seen, 2);
}

TEST(SwapUnit, PointsIntoBufBeforeAnyCodeRunsAndSwapsBackOnASecondCall)
{
    EXPECT_EQ(bufp0, &buf[0]);
    EXPECT_EQ(bufp1, nullptr);

    swap();
    EXPECT_EQ(bufp0, &buf[0]);
    EXPECT_EQ(bufp1, &buf[1]);
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(buf[1], 1);

    swap();
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 2);
}

} // namespace
