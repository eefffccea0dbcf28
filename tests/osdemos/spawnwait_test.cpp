// The worker fan-out: ten announcements in any order, then the counter that all
// ten raised; and when the platform refuses workers, an honest count and status.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "harness.h"

namespace {

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

const std::regex announcement("Thread number -?[0-9]+");

TEST(SpawnWait, TenWorkersThenTheFinalCountLast)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        harness::Outcome run = harness::run({harness::bin("spawnwait")});
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_EQ(run.out.back(), '\n');
        std::vector<std::string> lines = lines_of(run.out);
        ASSERT_EQ(lines.size(), 11U) << run.out;
        for (std::size_t i = 0; i < 10; ++i)
            EXPECT_TRUE(std::regex_match(lines[i], announcement)) << lines[i];
        EXPECT_EQ(lines[10], "Final counter value: 10");
    }
}

TEST(SpawnWait, RefusedWorkersAreReportedAndNotJoined)
{
    if (harness::sanitized())
        GTEST_SKIP() << "a sanitizer runtime reserves more address space than the limit allows";
    // Each worker's stack takes 8 MB of address space; 30 MB leaves room for a few.
    harness::Options options;
    options.limits = {{RLIMIT_AS, 30 << 20}, {RLIMIT_STACK, 8 << 20}};
    harness::Outcome run = harness::run({harness::bin("spawnwait")}, options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1);

    std::vector<std::string> refusals = lines_of(run.err);
    ASSERT_GE(refusals.size(), 1U);
    ASSERT_LE(refusals.size(), 10U);
    const std::regex refusal("spawnwait: creating worker ([0-9]+): Resource temporarily unavailable");
    for (const std::string &line : refusals)
        EXPECT_TRUE(std::regex_match(line, refusal)) << line;

    std::vector<std::string> lines = lines_of(run.out);
    std::size_t ran = 10 - refusals.size();
    ASSERT_EQ(lines.size(), ran + 1) << run.out;
    for (std::size_t i = 0; i < ran; ++i)
        EXPECT_TRUE(std::regex_match(lines[i], announcement)) << lines[i];
    EXPECT_EQ(lines[ran], "Final counter value: " + std::to_string(ran));
}

} // namespace
