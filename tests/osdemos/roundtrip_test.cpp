// The pipe round trip: the three messages come back exactly, a pipe that cannot
// be made is reported, and a block that arrives in pieces or not at all is never
// printed beyond what was received.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

const std::string messages = "Hello, World! \nHow do you do?\nI am a  stream\n";

TEST(RoundTrip, TheMessagesComeBackInOrder)
{
    harness::Outcome run = harness::run({harness::bin("roundtrip")});
    EXPECT_EQ(run.out, messages);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(RoundTrip, NoDescriptorsLeftForThePipe)
{
    if (harness::sanitized())
        GTEST_SKIP() << "a sanitizer runtime needs descriptors of its own at start";
    // With 0 to 2 open, a limit of 4 leaves one descriptor: a pipe needs two.
    harness::Options options;
    options.limits = {{RLIMIT_NOFILE, 4}};
    harness::Outcome run = harness::run({harness::bin("roundtrip")}, options);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Pipe call: Too many open files\n");
    EXPECT_EQ(run.exit_code, 1);
}

// A closed standard stream stays closed: the pipe never takes its number, so
// with stdout closed the lines are not written into the program's own pipe.
struct ClosedStreams {
    const char *name;
    bool stdin_closed;
    bool stdout_closed;
    std::string out;
    std::string err;
    int exit_code;
};

void PrintTo(const ClosedStreams &streams, std::ostream *os) { *os << streams.name; }

const ClosedStreams closed_streams[] = {
    {"stdin", true, false, messages, "", 0},
    {"stdout", false, true, "", "roundtrip: write error: Bad file descriptor\n", 1},
    {"stdin_and_stdout", true, true, "", "roundtrip: write error: Bad file descriptor\n", 1},
};

class ClosedStream : public testing::TestWithParam<ClosedStreams> {};

TEST_P(ClosedStream, IsNotTakenByThePipe)
{
    harness::Options options;
    options.stdin_closed = GetParam().stdin_closed;
    options.stdout_closed = GetParam().stdout_closed;
    harness::Outcome run = harness::run({harness::bin("roundtrip")}, options);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
}

INSTANTIATE_TEST_SUITE_P(Closed, ClosedStream, testing::ValuesIn(closed_streams),
                         [](const auto &info) { return std::string(info.param.name); });

// An end that takes a standard stream's number and cannot be moved above it
// stops the program: left there, it would carry the lines into the pipe, or
// read the messages from what a user meant as input. stdin and stdout are both
// closed so that one end lands there even where an emulator's binfmt_misc
// handler takes the lowest free descriptor for the program file.
TEST(RoundTrip, AnEndThatCannotLeaveTheStandardStreamsIsReported)
{
    harness::Options options;
    options.stdin_closed = true;
    options.stdout_closed = true;
    options.env.emplace_back("ORVANTA_PIPE_FAULT", "dup-error");
    harness::FakedOutcome run = harness::run_faked({harness::bin("roundtrip")}, options);
    EXPECT_EQ(run.calls, "dup failed\n");
    EXPECT_EQ(run.outcome.err, "Pipe call: Too many open files\n");
    EXPECT_EQ(run.outcome.exit_code, 1);
}

// Each fault names the calls the fakes logged when they made it, so that a test
// whose fault never reached the program fails.
struct Fault {
    const char *name;
    const char *fault;
    std::string out;
    std::string err;
    int exit_code;
    std::string fired;
};

void PrintTo(const Fault &fault, std::ostream *os) { *os << fault.name; }

// Reads of a 16-byte block cut to 5 bytes at a time: 16, 11 and 6 are cut, the
// last byte comes whole.
const std::string block_in_pieces = "read 16 cut to 5\nread 11 cut to 5\nread 6 cut to 5\n";

const Fault faults[] = {
    {"blocks_in_pieces_are_put_together", "pieces", messages, "", 0,
     block_in_pieces + block_in_pieces + block_in_pieces},
    {"failed_read", "read-error", "", "Pipe read: Input/output error\n", 1, "read failed\n"},
    {"failed_write", "write-error", "", "Pipe write: Input/output error\n", 1, "write failed\n"},
    {"pipe_ends_inside_a_block", "read-end", "", "Pipe read: the pipe ended inside a block\n", 1, "read ended\n"},
};

class PipeFault : public testing::TestWithParam<Fault> {};

TEST_P(PipeFault, IsHandled)
{
    const Fault &fault = GetParam();
    harness::Options options;
    options.env.emplace_back("ORVANTA_PIPE_FAULT", fault.fault);
    harness::FakedOutcome run = harness::run_faked({harness::bin("roundtrip")}, options);
    EXPECT_EQ(run.calls, fault.fired);
    EXPECT_EQ(run.outcome.out, fault.out);
    EXPECT_EQ(run.outcome.err, fault.err);
    EXPECT_EQ(run.outcome.exit_code, fault.exit_code);
}

INSTANTIATE_TEST_SUITE_P(Faults, PipeFault, testing::ValuesIn(faults),
                         [](const testing::TestParamInfo<Fault> &info) { return std::string(info.param.name); });

} // namespace
