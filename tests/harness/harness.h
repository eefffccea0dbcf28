// Runs the built programs as a user would: bytes on stdin, exact stdout and
// stderr back, and how the process ended. Every run has a deadline, so a program
// that hangs fails its test instead of blocking the suite.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <iosfwd>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

using namespace std::chrono_literals;

// A deliverable in the build's bin folder.
std::string bin(std::string_view name);

// A program built for the tests (the score driver's test links, for one).
std::string support(std::string_view name);

// A file of the project's sources.
std::string source(std::string_view path);

// The full path of a program found on PATH, or empty when it is not there.
std::string find_program(std::string_view name);

// The environment that preloads the test fakes into a program (see fakes.c),
// sanitized or not.
std::vector<std::pair<std::string, std::string>> preload_fakes();

// True when the programs were built with sanitizers, which reserve far more
// address space and descriptors than the resource-limit cases leave them.
bool sanitized();

// What shows, found now, that the kernel runs program under an emulator
// (qemu-user) instead of on this processor, in words for a skip message; empty
// when nothing shows it. Only with such evidence, or sanitized, may a probe find
// that the platform cannot run a case: without it, a probe that says so fails
// the case. The evidence is an enabled binfmt_misc handler that takes the
// program, or else (where binfmt_misc is out of sight, as in a chroot given
// /proc alone) an executable other than the program running in its place.
std::string emulation_evidence(const std::string &program);

// The enabled handler in a binfmt_misc folder whose magic, under its mask and
// at its offset, matches the program's first bytes, with its interpreter; empty
// when there is none or binfmt_misc is switched off. The kernel tries these
// handlers before its own loader, so such a handler runs the program.
std::string binfmt_handler_for(const std::string &folder, const std::string &program);

// What /proc/PID/exe names for the program once it is started: program itself
// when that is the file, or the file the kernel runs in its place (the
// interpreter of a binfmt_misc handler, or of a script's #! line); empty when
// it cannot be told (the program did not start, or ended at once).
std::string executable_run_for(const std::string &program);

// True when that sanitizer is ThreadSanitizer, whose runtime catches signals
// first and keeps at most one pending delivery of each signal number.
bool thread_sanitized();

struct Options {
    std::string input; // stdin, then end of file (but see after_input)
    enum class AfterInput {
        end,      // stdin ends
        again,    // the input is sent again and again, for as long as the program reads
        held_open // stdin stays open with nothing more on it
    } after_input = AfterInput::end;
    std::string stdin_file;                               // stdin from this file (a directory, say) instead
    bool stdin_closed = false;                            // no stdin at all: descriptor 0 is closed
    std::vector<std::pair<std::string, std::string>> env; // added to the environment
    std::vector<std::pair<int, rlim_t>> limits;           // setrlimit(resource, soft and hard)
    std::vector<int> ignored_signals;                     // set to SIG_IGN (every other one is reset to SIG_DFL)
    std::string stdout_file;                              // stdout to this file instead (out stays empty)
    bool stdout_closed = false;                           // no stdout at all: descriptor 1 is closed
    bool stdout_unread = false; // stdout a pipe whose reader is gone, SIGPIPE ignored: writes fail with EPIPE
    bool pipe_on_3 = false;     // descriptor 3 is a pipe, and what the program writes there comes back in on_3
    std::chrono::milliseconds timeout = 20s;
};

// Where a program's stdout can lead nowhere, and the reason the system gives for
// a write there: a full device, a closed descriptor, and a pipe whose reader
// went away (with SIGPIPE ignored, so that the write fails instead).
struct Nowhere {
    const char *name;
    Options options;
    const char *reason;
};

const std::vector<Nowhere> &nowheres();

// How compilers and linkers are run: they are not under test, and one compile
// takes many times as long under an emulator (a native build in a chroot of
// another architecture) or beside a busy build, so only a hang stops them.
inline const Options tool = [] {
    Options options;
    options.timeout = 300s;
    return options;
}();

struct Outcome {
    std::string out;
    std::string err;
    int exit_code = -1; // when the process exited
    int signal = 0;     // when a signal ended it
    bool timed_out = false;
    std::string on_3; // what the program wrote to descriptor 3, where Options::pipe_on_3 gave it one
};

Outcome run(const std::vector<std::string> &argv, const Options &options = {});

// A run with the test fakes preloaded (see fakes.c) and the calls they logged:
// one line per sleep, srand and rand.
struct FakedOutcome {
    Outcome outcome;
    std::string calls;
};

FakedOutcome run_faked(const std::vector<std::string> &argv, Options options = {});

// Random answer streams for the interactive programs: y, n, Y, newlines, CR,
// spaces, NUL and high bytes mixed, of random lengths. The seed comes from
// ORVANTA_RANDOM_SEED when it is set, so that a failure can be replayed.
class RandomAnswers {
public:
    RandomAnswers();
    std::string next();
    // How to replay the stream up to the answers last returned.
    std::string replay() const;

private:
    unsigned seed_;
    std::mt19937 rng_;
    int round_ = -1;
    std::string last_;
};

// A folder of its own in $TMPDIR (or /tmp), removed with everything in it when
// the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// The whole content of a file.
std::string file_text(const std::string &path);

// Bytes written out with C escapes, for failure messages.
std::string escaped(std::string_view bytes);

// What a session may start its program with besides its arguments.
struct SessionExtras {
    std::vector<std::pair<std::string, std::string>> env; // added to the environment
    bool sigpipe_ignored = false;
    // In pipe mode, stdout starts as a full pipe (filled with dots): the
    // program's first write to it waits until the session reads.
    bool stdout_full = false;
};

// A conversation with a running program: wait for a text, then answer. In pipe
// mode stdin, stdout and stderr are three pipes, read apart. In terminal mode
// they are one pseudo-terminal (echo off and no output translation, so the bytes
// read are the program's own), and stderr comes with stdout.
class Session {
public:
    enum class Mode { pipe, terminal };

    explicit Session(const std::vector<std::string> &argv, Mode mode = Mode::pipe, const SessionExtras &extras = {});
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Reads until the output after the last expected text contains text; false
    // when the deadline passes or the output ends first.
    bool expect(std::string_view text, std::chrono::milliseconds timeout = 10s);
    void send(std::string_view bytes);
    void close_input();
    // Stops reading stdout: the program's next write to it finds no reader.
    void close_output();
    void signal(int sig);
    pid_t pid() const { return pid_; }

    // Everything read from stdout so far (in terminal mode, with stderr),
    // after the dots that filled it.
    std::string output() const { return output_.substr(filler_); }

    // Closes stdin, reads the rest and waits for the end (killing it after the
    // deadline).
    Outcome finish(std::chrono::milliseconds timeout = 20s);

private:
    bool read_some(std::chrono::milliseconds wait);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_fd_ = -1;
    int errors_fd_ = -1;
    bool reaped_ = false;
    std::string output_;
    std::string errors_;
    std::size_t matched_ = 0;
    std::size_t filler_ = 0;
};

// How a session mode is named in test names and failure messages.
const char *mode_name(Session::Mode mode);
void PrintTo(Session::Mode mode, std::ostream *os);

} // namespace harness
