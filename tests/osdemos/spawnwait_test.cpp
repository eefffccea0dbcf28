// The worker fan-out: ten announcements in any order, then the counter that all
// ten raised; and when the platform refuses workers, an honest count and status.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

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

// The text after prefix, when line starts with it and the rest is a decimal
// number (with a sign when signed is true); empty otherwise.
std::string number_after(const std::string &line, const std::string &prefix, bool is_signed = false)
{
    if (!line.starts_with(prefix))
        return "";
    std::string number = line.substr(prefix.size());
    std::size_t digits = is_signed && number.starts_with('-') ? 1 : 0;
    if (digits == number.size())
        return "";
    for (std::size_t i = digits; i < number.size(); ++i)
        if (!isdigit(static_cast<unsigned char>(number[i])))
            return "";
    return number;
}

bool is_announcement(const std::string &line) { return !number_after(line, "Thread number ", true).empty(); }

TEST(SpawnWait, TenWorkersThenTheFinalCountLast)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        harness::Outcome run = harness::run({harness::bin("spawnwait")});
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(run.out.ends_with('\n')) << run.out;
        std::vector<std::string> lines = lines_of(run.out);
        ASSERT_EQ(lines.size(), 11U) << run.out;
        for (std::size_t i = 0; i < 10; ++i)
            EXPECT_TRUE(is_announcement(lines[i])) << lines[i];
        EXPECT_EQ(lines[10], "Final counter value: 10");
    }
}

// Whether a process here is held to an address-space limit: a child of the test
// sets the limit and asks for more than it allows. qemu-user, for one, accepts
// the limit and never applies it.
bool address_space_limit_applies(rlim_t limit)
{
    pid_t child = fork();
    if (child == 0) {
        rlimit bound{limit, limit};
        if (setrlimit(RLIMIT_AS, &bound) != 0)
            _exit(2);
        void *room = mmap(nullptr, 2 * limit, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        _exit(room == MAP_FAILED ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        throw std::runtime_error("probing RLIMIT_AS failed");
    return WEXITSTATUS(status) == 0;
}

TEST(SpawnWait, RefusedWorkersAreReportedAndNotJoined)
{
    if (harness::sanitized())
        GTEST_SKIP() << "a sanitizer runtime reserves more address space than the limit allows";
    // Each worker's stack takes 8 MB of address space; 30 MB leaves room for a few.
    const rlim_t limit = 30 << 20;
    if (!address_space_limit_applies(limit)) {
        std::string evidence = harness::emulation_evidence(harness::bin("spawnwait"));
        ASSERT_NE(evidence, "") << "a process given RLIMIT_AS of 30 MB still mapped 60 MB, and nothing shows that "
                                   "the programs run under an emulator here, so the limit must take effect";
        GTEST_SKIP() << "a process here was given RLIMIT_AS of 30 MB and still mapped 60 MB, and the programs run "
                        "under an emulator (qemu-user accepts the limit and ignores it), so no worker can be refused "
                        "this way: "
                     << evidence;
    }
    harness::Options options;
    options.limits = {{RLIMIT_AS, limit}, {RLIMIT_STACK, 8 << 20}};
    harness::Outcome run = harness::run({harness::bin("spawnwait")}, options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1);

    std::vector<std::string> refusals = lines_of(run.err);
    ASSERT_GE(refusals.size(), 1U);
    ASSERT_LE(refusals.size(), 10U);
    const std::string reason = ": Resource temporarily unavailable";
    for (const std::string &line : refusals) {
        EXPECT_TRUE(line.ends_with(reason)) << line;
        EXPECT_NE(number_after(line.substr(0, line.size() - reason.size()), "spawnwait: creating worker "), "") << line;
    }

    std::vector<std::string> lines = lines_of(run.out);
    std::size_t ran = 10 - refusals.size();
    ASSERT_EQ(lines.size(), ran + 1) << run.out;
    for (std::size_t i = 0; i < ran; ++i)
        EXPECT_TRUE(is_announcement(lines[i])) << lines[i];
    EXPECT_EQ(lines[ran], "Final counter value: " + std::to_string(ran));
}

} // namespace

namespace {

// A refusal made on purpose by the preloaded fakes, which also leave garbage in
// the refused worker's handle: joining that slot would crash.
class RefusedWorker : public testing::TestWithParam<int> {};

TEST_P(RefusedWorker, IsNamedAndNotJoined)
{
    const int refused = GetParam();
    harness::Options options;
    options.env.emplace_back("ORVANTA_REFUSE_THREAD", std::to_string(refused));
    harness::FakedOutcome run = harness::run_faked({harness::bin("spawnwait")}, options);
    EXPECT_EQ(run.calls, "pthread_create " + std::to_string(refused) + " refused\n");
    ASSERT_FALSE(run.outcome.timed_out);
    EXPECT_EQ(run.outcome.signal, 0);
    EXPECT_EQ(run.outcome.err,
              "spawnwait: creating worker " + std::to_string(refused) + ": Resource temporarily unavailable\n");
    std::vector<std::string> lines = lines_of(run.outcome.out);
    ASSERT_EQ(lines.size(), 10U) << run.outcome.out;
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_TRUE(is_announcement(lines[i])) << lines[i];
    EXPECT_EQ(lines[9], "Final counter value: 9");
    EXPECT_EQ(run.outcome.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Workers, RefusedWorker, testing::Values(1, 5, 10));

} // namespace
