// The signal counter, watched through a pipe as a script would watch it: every
// delivery of signal 43 counted in order, even in a flood, no processor time
// spent waiting, and the interrupt signal ending it by its default action.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>

#include "harness.h"

namespace {

using namespace std::chrono_literals;
using harness::Session;

const std::string banner = "start counting keyboard kills\n";

std::string counted(int n) { return "signal 43 again, " + std::to_string(n) + "th time \n"; }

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

TEST(KillCount, ACountLineThatCannotBeWrittenEndsItFromTheHandler)
{
    Session counter({harness::bin("killcount")}, Session::Mode::pipe, {}, true);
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
