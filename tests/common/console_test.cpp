// How every program meets a console that fails it: output that cannot be
// written is never reported as success and stops the program at once, even
// with answers that never end, and stdin that cannot be read is reported with
// the system's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "harness.h"

namespace {

using namespace std::chrono_literals;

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

// With stdout on a full device, fully buffered as for any file, or line-buffered
// as on a terminal. A line-buffered write fails as the line ends and stdio drops
// its bytes, so a later flush succeeds: only the stream's error flag still
// knows, and the program must not forget it.
class FullDevice : public testing::TestWithParam<std::tuple<Unwritable, bool>> {};

TEST_P(FullDevice, IsAWriteErrorWithStatus1)
{
    const auto &[run, line_buffered] = GetParam();
    harness::Options options;
    options.input = run.input;
    options.stdout_file = "/dev/full";
    if (line_buffered)
        options.env.emplace_back("ORVANTA_LINE_BUFFERED", "1");
    std::string path = run.built_for_tests ? harness::support(run.program) : harness::bin(run.program);
    // The fakes also skip the pauses of the clock-paced variants.
    harness::FakedOutcome faked = harness::run_faked({path}, options);
    const harness::Outcome &outcome = faked.outcome;
    EXPECT_EQ(faked.calls.starts_with("stdout line-buffered\n"), line_buffered) << faked.calls;
    ASSERT_FALSE(outcome.timed_out);
    std::string name = run.built_for_tests ? "scoreprobe" : run.program;
    std::string line = name + ": write error: No space left on device\n";
    // The score driver's test Counter logs its calls on stderr before the line.
    ASSERT_GE(outcome.err.size(), line.size()) << outcome.err;
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - line.size()), line);
    EXPECT_EQ(outcome.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, FullDevice, testing::Combine(testing::ValuesIn(runs), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Unwritable, bool>> &info) {
                             std::string name = std::get<0>(info.param).program;
                             return name.substr(0, name.find('-')) +
                                    (std::get<1>(info.param) ? "_line_buffered" : "_buffered");
                         });

// The last line of a game or of the card trick comes after its last read, so
// no check before a read sees whether it was written: the one at the end must.
// A file-size limit (with SIGXFSZ ignored, so that the write fails with EFBIG)
// lets through exactly the bytes before that line.
class LastLine : public testing::TestWithParam<Unwritable> {};

TEST_P(LastLine, ThatCannotBeWrittenIsAWriteError)
{
    harness::ScratchDir dir;
    harness::Options options;
    options.input = GetParam().input;
    options.stdout_file = dir.path() + "/out";
    // One clock for both runs, so that orvanta64 draws the same coins.
    options.env.emplace_back("ORVANTA_FAKE_TIME", "1700000000");
    harness::FakedOutcome whole = harness::run_faked({harness::bin(GetParam().program)}, options);
    ASSERT_EQ(whole.outcome.exit_code, 0) << whole.outcome.err;
    std::string written = harness::file_text(options.stdout_file);
    ASSERT_TRUE(written.ends_with('\n'));
    std::size_t before_last = written.rfind('\n', written.size() - 2) + 1;

    options.limits = {{RLIMIT_FSIZE, before_last}};
    options.ignored_signals = {SIGXFSZ};
    harness::FakedOutcome cut = harness::run_faked({harness::bin(GetParam().program)}, options);
    ASSERT_FALSE(cut.outcome.timed_out);
    EXPECT_EQ(cut.outcome.signal, 0);
    EXPECT_EQ(harness::file_text(options.stdout_file), written.substr(0, before_last));
    EXPECT_EQ(cut.outcome.err, std::string(GetParam().program) + ": write error: File too large\n");
    EXPECT_EQ(cut.outcome.exit_code, 1);
}

// The programs that read answers: the games and the card trick.
std::vector<Unwritable> answered_runs()
{
    std::vector<Unwritable> answered;
    std::copy_if(std::begin(runs), std::end(runs), std::back_inserter(answered),
                 [](const Unwritable &run) { return !run.input.empty(); });
    return answered;
}

INSTANTIATE_TEST_SUITE_P(Programs, LastLine, testing::ValuesIn(answered_runs()),
                         [](const auto &info) { return std::string(info.param.program); });

using harness::Nowhere;

// Answers y for ever make the game fight without end; it must stop at the
// first prompt it cannot write instead of spinning.
class EndlessAnswers : public testing::TestWithParam<std::tuple<const char *, Nowhere>> {};

TEST_P(EndlessAnswers, StopAtTheFirstPromptThatCannotBeWritten)
{
    const auto &[program, stdout_to] = GetParam();
    harness::Options options = stdout_to.options;
    options.timeout = 10s;
    options.input = "y\n";
    options.after_input = harness::Options::AfterInput::again;
    harness::FakedOutcome run = harness::run_faked({harness::bin(program)}, options);
    ASSERT_FALSE(run.outcome.timed_out) << "still playing into nothing";
    EXPECT_EQ(run.outcome.err, std::string(program) + ": write error: " + stdout_to.reason + "\n");
    EXPECT_EQ(run.outcome.exit_code, 1);
    // The first prompt is the ready question: nothing was read, so no pause came.
    EXPECT_EQ(run.calls.find("sleep"), std::string::npos) << run.calls;
}

INSTANTIATE_TEST_SUITE_P(Games, EndlessAnswers,
                         testing::Combine(testing::Values("orvanta62", "orvanta63", "orvanta64"),
                                          testing::ValuesIn(harness::nowheres())),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// The card trick must not wait for an answer to a card nobody could see: with
// stdin left open and silent, a trick that waited would never end.
class UnseenCard : public testing::TestWithParam<Nowhere> {};

TEST_P(UnseenCard, IsNotWaitedFor)
{
    harness::Options options = GetParam().options;
    options.timeout = 10s;
    options.after_input = harness::Options::AfterInput::held_open;
    harness::Outcome run = harness::run({harness::bin("binary")}, options);
    ASSERT_FALSE(run.timed_out) << "waited for the answer to a card that was never shown";
    EXPECT_EQ(run.err, std::string("binary: write error: ") + GetParam().reason + "\n");
    EXPECT_EQ(run.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Stdout, UnseenCard, testing::ValuesIn(harness::nowheres()),
                         [](const auto &info) { return std::string(info.param.name); });

// stdin that cannot be read is not input that ended: the line gives the reason.
struct Unreadable {
    const char *name;
    const char *program;
    bool closed; // stdin closed; otherwise a directory
    std::string out;
    std::string err;
};

void PrintTo(const Unreadable &run, std::ostream *os) { *os << run.name; }

const std::string game_start = " Orvanta 6 \a\a\a\a\a\a\nReady for the mission (y or n)? \n";
const std::string first_card =
    " Think of a number between 1 and 31\n1 3 5 7 9 11 13 15 17 19 21 23 25 27 29 31 \n Is your number in this list\n";

const Unreadable unreadables[] = {
    {"game_from_a_directory", "orvanta62", false, game_start, "orvanta62: reading an answer: Is a directory\n"},
    {"game_from_nothing", "orvanta62", true, game_start, "orvanta62: reading an answer: Bad file descriptor\n"},
    {"trick_from_a_directory", "binary", false, first_card, "binary: reading an answer: Is a directory\n"},
    {"trick_from_nothing", "binary", true, first_card, "binary: reading an answer: Bad file descriptor\n"},
};

class UnreadableStdin : public testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableStdin, GivesTheSystemsReason)
{
    harness::Options options;
    if (GetParam().closed) {
        options.stdin_closed = true;
        harness::Outcome probe = harness::run({harness::support("descriptor_probe")}, options);
        ASSERT_EQ(probe.exit_code, 0) << probe.err;
        if (probe.out == "open\n") {
            std::string evidence = harness::emulation_evidence(harness::bin(GetParam().program));
            ASSERT_NE(evidence, "") << "descriptor_probe, started with descriptor 0 closed, found a file open there, "
                                       "and nothing shows that the programs run under an emulator here, so nothing "
                                       "may open it";
            GTEST_SKIP() << "a program started here with descriptor 0 closed finds a file open there (a binfmt_misc "
                            "handler with the O flag opens the program for its emulator on the lowest free "
                            "descriptor), so stdin cannot be closed for it: "
                         << evidence;
        }
        ASSERT_EQ(probe.out, "closed\n");
    } else
        options.stdin_file = "/";
    harness::Outcome run = harness::run({harness::bin(GetParam().program)}, options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, UnreadableStdin, testing::ValuesIn(unreadables),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
