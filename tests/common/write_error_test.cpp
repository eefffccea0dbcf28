// Output that cannot be written is never reported as success: with stdout on a
// full device every program that ends by itself says so on stderr and exits 1.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

struct Unwritable {
    const char *program;
    std::string input;
    bool built_for_tests;
};

void PrintTo(const Unwritable &run, std::ostream *os) { *os << run.program; }

// Inputs that would finish each program with status 0 on a writable stdout.
const Unwritable runs[] = {
    {"orvanta62", "y\ny\nn\ny\n", false},
    {"orvanta63", "y\ny\nn\ny\n", false},
    {"orvanta64", "y\nn\ny\n", false},
    {"binary", "y\nn\ny\ny\nn\n", false},
    {"spawnwait", "", false},
    {"roundtrip", "", false},
    {"exchange", "", false},
    {"scoreprobe-small", "", true},
};

class FullDevice : public testing::TestWithParam<Unwritable> {};

TEST_P(FullDevice, IsAWriteErrorWithStatus1)
{
    const Unwritable &run = GetParam();
    harness::Options options;
    options.input = run.input;
    options.stdout_file = "/dev/full";
    if (std::string(run.program).starts_with("orvanta6")) {
        // Only the clock-paced variants sleep; the fakes skip the pauses.
        options.env = harness::preload_fakes();
    }
    std::string path = run.built_for_tests ? harness::support(run.program) : harness::bin(run.program);
    harness::Outcome outcome = harness::run({path}, options);
    ASSERT_FALSE(outcome.timed_out);
    std::string name = run.built_for_tests ? "scoreprobe" : run.program;
    std::string line = name + ": write error: No space left on device\n";
    // The score driver's test Counter logs its calls on stderr before the line.
    ASSERT_GE(outcome.err.size(), line.size()) << outcome.err;
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - line.size()), line);
    EXPECT_EQ(outcome.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, FullDevice, testing::ValuesIn(runs),
                         [](const testing::TestParamInfo<Unwritable> &info) {
                             std::string name = info.param.program;
                             return name.substr(0, name.find('-'));
                         });

} // namespace
