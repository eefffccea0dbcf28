// The score driver linked with two Counters written without it: one int of data,
// and 1 KiB that it checks on every call. Either way the lines print what the
// Counter returned, and the calls come once each, in order.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const std::string calls = "Counter(0)\nput(78)\nget()\nincrement()\n";

struct Probe {
    const char *program;
    std::string out;
};

void PrintTo(const Probe &probe, std::ostream *os) { *os << probe.program; }

class ScoreProbe : public testing::TestWithParam<Probe> {};

TEST_P(ScoreProbe, PrintsWhatTheCounterReturnsAfterCallsInOrder)
{
    harness::Outcome run = harness::run({harness::support(GetParam().program)});
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, calls);
    EXPECT_EQ(run.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Counters, ScoreProbe,
                         testing::Values(Probe{"scoreprobe-small", " Score is 78\n Score is 79\n"},
                                         Probe{"scoreprobe-large", " Score is 78\n Score is 88\n"}),
                         [](const testing::TestParamInfo<Probe> &info) {
                             return std::string(info.param.program).substr(11);
                         });

TEST(ScoreProbeUnit, DefinesOnlyMain)
{
    EXPECT_EQ(harness::defined_symbols(harness::bin("scoreprobe.o")), (std::map<std::string, char>{{"main", 'T'}}));
}

} // namespace
