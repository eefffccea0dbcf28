// The signal counter, watched through a pipe as a script would watch it: every
// delivery of signal 43 counted in order, even in a flood, no processor time
// spent waiting, and the interrupt signal ending it by its default action.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "harness.h"

namespace {

using namespace std::chrono_literals;
using harness::Session;

const std::string banner = "start counting keyboard kills\n";

std::string counted(const std::string &n) { return "signal 43 again, " + n + "th time \n"; }
std::string counted(int n) { return counted(std::to_string(n)); }

// Sends signal 43, waiting while the kernel's queue of pending signals is full.
void deliver(pid_t pid)
{
    while (kill(pid, 43) != 0) {
        ASSERT_EQ(errno, EAGAIN) << strerror(errno);
        std::this_thread::sleep_for(1ms);
    }
}

TEST(KillCount, CountsEveryDeliveryInOrder)
{
    Session counter({harness::bin("killcount")});
    ASSERT_TRUE(counter.expect(banner));
    deliver(counter.pid());
    ASSERT_TRUE(counter.expect(counted(1))) << counter.output();
    deliver(counter.pid());
    ASSERT_TRUE(counter.expect(counted(2))) << counter.output();
    deliver(counter.pid());
    ASSERT_TRUE(counter.expect(counted(3))) << counter.output();
    counter.signal(SIGINT);
    harness::Outcome end = counter.finish();
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_EQ(end.out, banner + counted(1) + counted(2) + counted(3));
    EXPECT_EQ(end.err, "");
}

// Where the kernel has a process waiting: "pipe_write" (or "anon_pipe_write",
// as newer kernels name it) while it waits for room in a full pipe.
std::string waiting_in(pid_t pid) { return harness::file_text("/proc/" + std::to_string(pid) + "/wchan"); }

// Whether signal 43 is in a signal mask of /proc/PID/status ("ShdPnd", the
// signals sent to the process and not yet taken, or "SigBlk", those it holds
// back).
bool in_mask(pid_t pid, const std::string &field)
{
    std::istringstream status(harness::file_text("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return (std::stoull(line.substr(field.size() + 1), nullptr, 16) >> (43 - 1) & 1) != 0;
    throw std::runtime_error("no " + field + " in the status of " + std::to_string(pid));
}

TEST(KillCount, ADeliveryWhileTheBannerWaitsIsCountedAfterIt)
{
    // The banner waits for room in a full pipe, and the signal comes then.
    harness::SessionExtras full_pipe;
    full_pipe.stdout_full = true;
    Session counter({harness::bin("killcount")}, Session::Mode::pipe, full_pipe);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!waiting_in(counter.pid()).ends_with("pipe_write")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "killcount never waited to write its banner; it waits in " << waiting_in(counter.pid());
        std::this_thread::sleep_for(1ms);
    }
    deliver(counter.pid());
    // The pipe gets room only once the delivery is settled: held back, pending,
    // or taken, so that a handler now waits to write its line.
    for (;;) {
        bool pending = in_mask(counter.pid(), "ShdPnd");
        if ((pending && in_mask(counter.pid(), "SigBlk")) ||
            (!pending && waiting_in(counter.pid()).ends_with("pipe_write")))
            break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "signal 43 neither held back nor handled";
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(counter.expect(counted(1))) << counter.output();
    counter.signal(SIGINT);
    harness::Outcome end = counter.finish();
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_EQ(end.out, banner + counted(1));
}

// Copies of the program that count on from just below the largest numbers a
// line must show: past a signed and an unsigned 32-bit count, and up to the
// largest 64-bit one.
struct CountEdge {
    const char *name;
    const char *start;
    std::string first;
    std::string second;
};

void PrintTo(const CountEdge &edge, std::ostream *os) { *os << edge.name; }

const CountEdge count_edges[] = {
    {"past_signed_32_bits", "2147483646", "2147483647", "2147483648"},
    {"past_unsigned_32_bits", "4294967294", "4294967295", "4294967296"},
    {"up_to_the_largest", "18446744073709551613", "18446744073709551614", "18446744073709551615"},
};

class LargeCount : public testing::TestWithParam<CountEdge> {};

TEST_P(LargeCount, IsPrintedInFull)
{
    Session counter({harness::support(std::string("killcount-from-") + GetParam().start)});
    ASSERT_TRUE(counter.expect(banner));
    deliver(counter.pid());
    ASSERT_TRUE(counter.expect(counted(GetParam().first))) << counter.output();
    deliver(counter.pid());
    ASSERT_TRUE(counter.expect(counted(GetParam().second))) << counter.output();
    counter.signal(SIGINT);
    harness::Outcome end = counter.finish();
    EXPECT_EQ(end.out, banner + counted(GetParam().first) + counted(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(Edges, LargeCount, testing::ValuesIn(count_edges),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(KillCount, AFloodIsCountedOneByOne)
{
    if (harness::thread_sanitized())
        GTEST_SKIP() << "ThreadSanitizer merges pending deliveries of one signal";
    Session counter({harness::bin("killcount")});
    ASSERT_TRUE(counter.expect(banner));
    // Real-time signals queue, so deliveries sent back to back, faster than the
    // handler runs, are all counted.
    const int flood = 2000;
    for (int i = 0; i < flood; ++i)
        deliver(counter.pid());
    ASSERT_TRUE(counter.expect(counted(flood), 60s))
        << "last line: " << counter.output().substr(counter.output().rfind('\n', counter.output().size() - 2));
    std::string expected = banner;
    for (int n = 1; n <= flood; ++n)
        expected += counted(n);
    counter.signal(SIGINT);
    harness::Outcome end = counter.finish();
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_EQ(end.out, expected);
}

TEST(KillCount, TheInterruptEndsItAtOnceWithoutALine)
{
    Session counter({harness::bin("killcount")});
    ASSERT_TRUE(counter.expect(banner));
    counter.signal(SIGINT);
    harness::Outcome end = counter.finish(5s);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_EQ(end.out, banner);
}

// Output that goes nowhere ends the counter instead of leaving it waiting for
// signals whose lines nobody can see.
class UnwritableBanner : public testing::TestWithParam<harness::Nowhere> {};

TEST_P(UnwritableBanner, EndsTheCounterBeforeItWaits)
{
    harness::Options options = GetParam().options;
    options.timeout = 5s;
    harness::Outcome run = harness::run({harness::bin("killcount")}, options);
    ASSERT_FALSE(run.timed_out) << "waited for signals with nowhere to count them";
    EXPECT_EQ(run.err, std::string("killcount: write error: ") + GetParam().reason + "\n");
    EXPECT_EQ(run.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Stdout, UnwritableBanner, testing::ValuesIn(harness::nowheres()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(KillCount, ACountLineThatCannotBeWrittenEndsIt)
{
    harness::SessionExtras sigpipe_ignored;
    sigpipe_ignored.sigpipe_ignored = true;
    Session counter({harness::bin("killcount")}, Session::Mode::pipe, sigpipe_ignored);
    ASSERT_TRUE(counter.expect(banner));
    counter.close_output();
    deliver(counter.pid());
    harness::Outcome end = counter.finish(5s);
    ASSERT_FALSE(end.timed_out);
    EXPECT_EQ(end.err, "killcount: write error: Broken pipe\n");
    EXPECT_EQ(end.exit_code, 1);
}

// User and system time of a process, in clock ticks.
long cpu_ticks(pid_t pid)
{
    std::string text = harness::file_text("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int field = 3; field < 14; ++field)
        fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

TEST(KillCount, WaitingCostsNoProcessorTime)
{
    Session counter({harness::bin("killcount")});
    ASSERT_TRUE(counter.expect(banner));
    long before = cpu_ticks(counter.pid());
    std::this_thread::sleep_for(1s);
    long spent = cpu_ticks(counter.pid()) - before;
    // A spinning loop would spend about one second; allow a few ticks of noise.
    EXPECT_LE(spent * 1000 / sysconf(_SC_CLK_TCK), 50) << "ticks: " << spent;
    deliver(counter.pid());
    EXPECT_TRUE(counter.expect(counted(1)));
}

} // namespace
