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

TEST(ScoreProbeUnit, IsMachineCodeDefiningOnlyMain)
{
    EXPECT_EQ(harness::bytecode_sections(harness::bin("scoreprobe.o")), "");
    EXPECT_EQ(harness::defined_symbols(harness::bin("scoreprobe.o")), (std::map<std::string, char>{{"main", 'T'}}));
}

// A Counter author may use another compiler than the one that built the driver,
// and no flags beyond the language level: the C driver links the two.
struct Toolchain {
    const char *c;
    const char *cxx;
};

void PrintTo(const Toolchain &tools, std::ostream *os) { *os << tools.c; }

class ScoreProbeDriver : public testing::TestWithParam<Toolchain> {};

TEST_P(ScoreProbeDriver, LinksTheUnitWithACounterOfItsOwn)
{
    if (harness::sanitized())
        GTEST_SKIP() << "a sanitized unit needs the runtime of the compiler that built it";
    std::string c = harness::find_program(GetParam().c), cxx = harness::find_program(GetParam().cxx);
    if (c.empty() || cxx.empty())
        GTEST_SKIP() << GetParam().c << " or " << GetParam().cxx << " is not installed";
    harness::ScratchDir dir;
    harness::Outcome compile =
        harness::run({cxx, "-std=c++20", "-I" + harness::source("linkage"), "-c",
                      harness::source("tests/linkage/counter_small.cpp"), "-o", dir.path() + "/counter.o"});
    ASSERT_EQ(compile.exit_code, 0) << compile.err;
    harness::Outcome link =
        harness::run({c, harness::bin("scoreprobe.o"), dir.path() + "/counter.o", "-o", dir.path() + "/probe"});
    ASSERT_EQ(link.exit_code, 0) << link.err;
    harness::Outcome run = harness::run({dir.path() + "/probe"});
    EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
    EXPECT_EQ(run.err, calls);
    EXPECT_EQ(run.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScoreProbeDriver,
                         testing::Values(Toolchain{"cc", "c++"}, Toolchain{"clang", "clang++"}),
                         [](const testing::TestParamInfo<Toolchain> &info) { return std::string(info.param.c); });

} // namespace
