/*
 * Starts programs as child processes and collects their output and the way they ended. run feeds
 * and drains one program in a single poll loop, while Session keeps its program alive between
 * calls so that a test can alternate expect and send. Both build argv and the environment first,
 * hand the child's descriptors to start, then close their own copies of them, because a pipe shows
 * its end only when no writer is left. drain counts on the reading ends being non-blocking, and
 * reap ends both paths by turning the wait status into an Outcome under the caller's deadline.
 */
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace harness {

namespace {

using steady = std::chrono::steady_clock;

// Reads errno, so it has to come straight after the failing call, before another call can change
// it.
[[noreturn]] void fail(const char *what) { throw std::runtime_error(std::string(what) + ": " + strerror(errno)); }

// The environment of the test process with the given names replaced or added,
// built before fork so that the child only has to call execve.
struct Environment {
    std::vector<std::string> entries;
    // Points into the strings of entries: they must not move or change once this is filled, and a
    // copy of the object would still point at the original's strings.
    std::vector<char *> pointers;

    explicit Environment(const std::vector<std::pair<std::string, std::string>> &extra)
    {
        // The map keeps one value per name. Inherited settings go in first, so those in extra
        // replace them, and of two with the same name in extra the later one wins.
        std::map<std::string, std::string> merged;
        for (char **entry = environ; *entry != nullptr; ++entry) {
            std::string text = *entry;
            auto eq = text.find('=');
            if (eq != std::string::npos)
                merged[text.substr(0, eq)] = text.substr(eq + 1);
        }
        for (const auto &[name, value] : extra)
            merged[name] = value;
        for (const auto &[name, value] : merged)
            entries.push_back(name + "=" + value);
        // Taken after the last push_back: a growing vector moves its strings, and a short string
        // holds its characters inside the object, so earlier pointers would dangle.
        for (auto &entry : entries)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);
    }
};

// An argv in the form execve takes. The first string serves as the path as well, with no search of
// PATH, so the list must not be empty; find_program gives a full path.
struct Arguments {
    std::vector<std::string> strings;
    std::vector<char *> pointers;

    explicit Arguments(const std::vector<std::string> &argv) : strings(argv)
    {
        for (auto &s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
};

// Closes every descriptor from first up. close_range needs Linux 5.9 (and its
// headers: glibc's own close_range wrapper came only with 2.34); where it is
// missing, each possible descriptor is closed.
void close_from(unsigned first)
{
#ifdef __NR_close_range
    if (syscall(__NR_close_range, first, ~0U, 0U) == 0)
        return;
#endif
    rlimit open_files{};
    rlim_t last = getrlimit(RLIMIT_NOFILE, &open_files) == 0 ? open_files.rlim_cur : 1024;
    // The cap of 65536 keeps this loop short where the limit is huge or infinite.
    for (rlim_t fd = first; fd < last && fd < 65536; ++fd)
        close(static_cast<int>(fd));
}

// In the child, after fork or vfork: only async-signal-safe calls until execve,
// and nothing written to memory that the parent shares until then.
[[noreturn]] void become(const Arguments &args, const Environment &env,
                         const std::vector<std::pair<int, rlim_t>> &limits, const std::vector<int> &ignored,
                         unsigned kept)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // An ignored signal stays ignored across execve, and the harness itself ignores SIGPIPE.
    // Without this reset a program would get EPIPE where a user's run would be ended by the
    // signal. The calls for SIGKILL and SIGSTOP fail, which does no harm.
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &dfl, nullptr);
    for (int sig : ignored)
        signal(sig, SIG_IGN);
    // The mask of blocked signals survives execve too, so it is emptied for the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Comes before the limits, because the fallback in close_from takes its bound from
    // RLIMIT_NOFILE: with that already lowered to 3, its loop from 3 would close nothing.
    close_from(kept);
    for (const auto &[resource, value] : limits) {
        rlimit limit{value, value};
        setrlimit(resource, &limit);
    }
    execve(args.pointers[0], args.pointers.data(), env.pointers.data());
    // Descriptor 2 is the program's stderr by now, so the text ends up in the test's captured
    // errors. _exit skips the exit handlers and stdio flushing, which belong to the parent; 127 is
    // what a shell returns for a command it cannot find.
    const char message[] = "harness: execve failed\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(127);
}

// Starts a program with the given descriptors as its stdin, stdout and stderr
// (-1 for one left closed), and third, when it is one, as descriptor 3; a
// terminal there becomes its controlling terminal,
// in a session of its own. Most of a run's cost is starting the program: vfork
// lends the child this process's memory until execve instead of copying its
// page tables. The sanitizers' own bookkeeping in the calls before execve would
// write into that shared memory, so a sanitized harness copies it with fork.
pid_t start(const Arguments &args, const Environment &env, const std::array<int, 3> &streams,
            const std::vector<std::pair<int, rlim_t>> &limits, const std::vector<int> &ignored, bool terminal = false,
            int third = -1)
{
    pid_t pid = sanitized() ? fork() : vfork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        // TIOCSCTTY works only for a session leader without a controlling terminal, which setsid
        // makes of the child.
        if (terminal) {
            setsid();
            ioctl(streams[0], TIOCSCTTY, 0);
        }
        // The copies dup2 makes lose the close-on-exec flag, so they outlive execve while the
        // originals do not. For -1 it merely fails and leaves the harness's own stream in place,
        // which the next loop closes.
        for (int fd = 0; fd < 3; ++fd)
            dup2(streams[fd], fd);
        for (int fd = 0; fd < 3; ++fd)
            if (streams[fd] < 0)
                close(fd);
        // dup2 onto itself would leave it close-on-exec.
        if (third == 3)
            fcntl(3, F_SETFD, 0);
        else if (third >= 0)
            dup2(third, 3);
        become(args, env, limits, ignored, third >= 0 ? 4 : 3);
    }
    // After vfork the parent gets here once the child has called execve or _exit, so a program
    // that cannot be executed shows up as exit code 127, not as an error from start.
    return pid;
}

// Makes a write to a program that has stopped reading fail with EPIPE instead of ending the test
// process. become undoes it for the child.
void ignore_sigpipe()
{
    static const bool done = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

int remaining_ms(steady::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Waits for the child until the deadline, then kills it.
// A descriptor for the process becomes readable when it ends, so the wait
// wakes at once instead of on the next tick of a sleeping poll; where the
// kernel offers none, the poll falls back to ticks of 2 ms.
void reap(pid_t pid, steady::time_point deadline, Outcome &outcome)
{
    int status = 0;
    int ends = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        // Asked before the deadline is looked at, so a program that has already ended is not
        // reported as timed out, however late the check comes.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (steady::now() >= deadline) {
            outcome.timed_out = true;
            kill(pid, SIGKILL);
            // May block, because SIGKILL cannot be caught or ignored. The status then normally
            // reads as ended by signal 9, next to timed_out.
            waitpid(pid, &status, 0);
            break;
        }
        pollfd end{ends, POLLIN, 0};
        if (ends < 0 || poll(&end, 1, remaining_ms(deadline)) < 0)
            usleep(2000);
    }
    if (ends >= 0)
        close(ends);
    // Only one of the two fields is set: exit_code stays -1 after a signal, and signal stays 0
    // after an exit.
    if (WIFEXITED(status))
        outcome.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
}

// Appends what the descriptor has to text; false once it is at its end.
bool drain(int fd, std::string &text)
{
    char chunk[4096];
    for (;;) {
        // The descriptor must be non-blocking. An empty pipe that is still open then gives EAGAIN,
        // where a blocking read would wait past the deadline.
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return true;
        return false; // end of file, or EIO from a terminal whose other side closed
    }
}

// A name for mkstemp or mkdtemp in the temporary folder the user chose.
std::string temp_name(const char *pattern)
{
    const char *dir = getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + pattern;
}

} // namespace

std::string bin(std::string_view name) { return std::string(ORVANTA_BIN_DIR "/").append(name); }

std::string support(std::string_view name) { return std::string(ORVANTA_SUPPORT_DIR "/").append(name); }

std::string source(std::string_view path) { return std::string(ORVANTA_SOURCE_DIR "/").append(path); }

std::string find_program(std::string_view name)
{
    const char *path = getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty entry in PATH means the current folder: with "/usr/bin::/bin" the second
        // candidate is ./name.
        std::string candidate = (dir.empty() ? "." : dir) + "/" + std::string(name);
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// Environment keeps one value per name, so these replace an LD_PRELOAD or ASAN_OPTIONS that the
// tests inherited.
std::vector<std::pair<std::string, std::string>> preload_fakes()
{
    // A sanitizer runtime wants to come first among the libraries; the fakes are
    // plain C and do not mind coming before it.
    return {{"LD_PRELOAD", ORVANTA_SUPPORT_DIR "/fakes.so"}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

const std::vector<Nowhere> &nowheres()
{
    static const std::vector<Nowhere> table = [] {
        Options full, closed, unread;
        full.stdout_file = "/dev/full";
        closed.stdout_closed = true;
        unread.stdout_unread = true;
        // The reasons are the C library's messages for ENOSPC, EBADF and EPIPE.
        return std::vector<Nowhere>{{"full_device", full, "No space left on device"},
                                    {"closed", closed, "Bad file descriptor"},
                                    {"reader_gone", unread, "Broken pipe"}};
    }();
    return table;
}

bool sanitized() { return std::string_view(ORVANTA_SANITIZE) != ""; }

bool thread_sanitized() { return std::string_view(ORVANTA_SANITIZE) == "thread"; }

Outcome run(const std::vector<std::string> &argv, const Options &options)
{
    ignore_sigpipe();
    Arguments args(argv);
    Environment env(options.env);

    // Close-on-exec keeps these ends out of programs started at the same time from elsewhere in
    // the test process; a stray copy of a write end would hold back the end of file.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        fail("pipe2");
    int stdin_source = in[0];
    if (!options.stdin_file.empty()) {
        // Opened here and not in the child, so that a bad path throws in the test instead of
        // looking like a failure of the program.
        stdin_source = open(options.stdin_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (stdin_source < 0)
            fail(options.stdin_file.c_str());
    }
    int stdout_target = out[1];
    if (!options.stdout_file.empty()) {
        stdout_target = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (stdout_target < 0)
            fail(options.stdout_file.c_str());
    }
    if (options.stdout_unread) {
        // Closed before the fork, so no process holds a reader when the program writes.
        close(out[0]);
        out[0] = -1;
    }
    int third[2] = {-1, -1};
    if (options.pipe_on_3 && pipe2(third, O_CLOEXEC) != 0)
        fail("pipe2");
    std::vector<int> ignored = options.ignored_signals;
    if (options.stdout_unread)
        ignored.push_back(SIGPIPE);
    pid_t pid =
        start(args, env, {options.stdin_closed ? -1 : stdin_source, options.stdout_closed ? -1 : stdout_target, err[1]},
              options.limits, ignored, false, third[1]);
    if (third[1] >= 0)
        close(third[1]);
    close(in[0]);
    if (stdin_source != in[0])
        close(stdin_source);
    close(out[1]);
    if (stdout_target != out[1])
        close(stdout_target);
    close(err[1]);
    // The writing end is included: a blocking write of input larger than the pipe's free room
    // could wait for a program that is itself waiting for its output to be read. The program's own
    // ends stay blocking.
    for (int fd : {in[1], out[0], err[0]})
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

    Outcome outcome;
    auto deadline = steady::now() + options.timeout;
    std::size_t written = 0;
    int to_child = in[1];
    bool reads_input = options.stdin_file.empty() && !options.stdin_closed;
    bool held_open = options.after_input == Options::AfterInput::held_open;
    // With nothing to send, stdin ends at once, even under AfterInput::again; held_open alone
    // keeps an empty stdin open.
    if (!reads_input || (options.input.empty() && !held_open)) {
        close(to_child);
        to_child = -1;
    }
    bool out_open = out[0] >= 0, err_open = true;
    // Runs until both outputs have ended, not until the process has, so input still unsent then is
    // dropped. With stdout closed or sent to a file, the pipe has no writer left and ends in the
    // first rounds.
    while ((out_open || err_open) && steady::now() < deadline) {
        bool sending = to_child >= 0 && written < options.input.size();
        // poll skips a negative descriptor and leaves its revents at 0. Input that is fully sent
        // is no longer polled, otherwise a held-open stdin would be reported writable again and
        // again and the loop would spin.
        pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                         {err_open ? err[0] : -1, POLLIN, 0},
                         {sending ? to_child : -1, POLLOUT, 0}};
        if (poll(fds, 3, remaining_ms(deadline)) < 0 && errno != EINTR)
            fail("poll");
        // Tests for any event, because the end of a pipe may come as POLLHUP without POLLIN; drain
        // then finds the end by reading.
        if (fds[0].revents != 0)
            out_open = drain(out[0], outcome.out);
        if (fds[1].revents != 0)
            err_open = drain(err[0], outcome.err);
        if (sending && fds[2].revents != 0) {
            ssize_t put = write(to_child, options.input.data() + written, options.input.size() - written);
            if (put > 0)
                written += static_cast<std::size_t>(put);
            // Going back to 0 also keeps done false: for the input "y\n", written goes from 2 to
            // 0, and 0 is not the size 2. Sending then stops when a write fails or the loop ends.
            if (written == options.input.size() && options.after_input == Options::AfterInput::again)
                written = 0;
            bool done = written == options.input.size() && !held_open;
            // A program may stop reading before its input is used up, so EPIPE just ends the
            // sending and is not an error of the run.
            if ((put < 0 && errno != EAGAIN && errno != EINTR) || done) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    // Closed before the wait, so that a program which has closed its outputs but still reads stdin
    // sees the end and can finish.
    if (to_child >= 0)
        close(to_child);
    reap(pid, deadline, outcome);
    // The loop may have stopped at the deadline with output still in the pipe. After a normal end
    // this read just finds the end of file again.
    if (out[0] >= 0) {
        drain(out[0], outcome.out);
        close(out[0]);
    }
    drain(err[0], outcome.err);
    close(err[0]);
    // Read once the program has ended, and without waiting, in case something
    // it started still holds the pipe open.
    if (third[0] >= 0) {
        // Nothing reads this pipe while the program runs, so what is written to descriptor 3 has
        // to fit into the pipe's buffer, or the program blocks until the deadline.
        fcntl(third[0], F_SETFL, O_NONBLOCK);
        drain(third[0], outcome.on_3);
        close(third[0]);
    }
    return outcome;
}

FakedOutcome run_faked(const std::vector<std::string> &argv, Options options)
{
    std::string log_path = temp_name("orvanta-calls-XXXXXX");
    // Creates the log file, so reading it later works even when the program makes no logged call.
    // The fakes open it by name, so the descriptor is not needed.
    int fd = mkstemp(log_path.data());
    if (fd < 0)
        fail("mkstemp");
    close(fd);
    for (auto &setting : preload_fakes())
        options.env.push_back(setting);
    options.env.emplace_back("ORVANTA_CALL_LOG", log_path);
    // Braces evaluate their items from left to right, so the log is read after the program has
    // ended.
    FakedOutcome result{run(argv, options), file_text(log_path)};
    unlink(log_path.c_str());
    return result;
}

ScratchDir::ScratchDir() : path_(temp_name("orvanta-XXXXXX"))
{
    if (mkdtemp(path_.data()) == nullptr)
        fail("mkdtemp");
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, as a destructor must
    // not.
    std::filesystem::remove_all(path_, ignored);
}

namespace {

unsigned random_seed()
{
    if (const char *fixed = getenv("ORVANTA_RANDOM_SEED"))
        return static_cast<unsigned>(strtoul(fixed, nullptr, 10));
    return std::random_device{}();
}

} // namespace

// Members are initialised in the order the class declares them: seed_ has to stay declared before
// rng_, which is seeded from it.
RandomAnswers::RandomAnswers() : seed_(random_seed()), rng_(seed_) {}

std::string RandomAnswers::next()
{
    // Repeats act as weights: y and newline each fill 3 of the 16 places, n fills 2. It is a plain
    // array with no terminator, so the NUL in it is one of the choices.
    static const char alphabet[] = {'y',  'y',  'y', 'n',  'n',  'Y',    '\n', '\n',
                                    '\n', '\r', ' ', '\t', '\0', '\xff', 'e',  's'};
    // Both bounds are included, so the empty input turns up as well.
    std::uniform_int_distribution<std::size_t> length(0, 40), pick(0, sizeof alphabet - 1);
    last_.assign(length(rng_), ' ');
    for (char &byte : last_)
        byte = alphabet[pick(rng_)];
    ++round_;
    return last_;
}

std::string RandomAnswers::replay() const
{
    // Rounds count from 0, so round 4 is what the fifth call of next returns with this seed. The
    // distributions may differ between standard libraries, so a replay needs the same one.
    return "replay with ORVANTA_RANDOM_SEED=" + std::to_string(seed_) + " (round " + std::to_string(round_) +
           ", input \"" + escaped(last_) + "\")";
}

std::string escaped(std::string_view bytes)
{
    std::string text;
    // Taken as unsigned, so that 0xff prints as \xff; as a negative char it would widen to more
    // digits than code holds. A backslash itself becomes \x5c, which keeps it apart from the
    // escapes.
    for (unsigned char byte : bytes) {
        if (byte == '\n') {
            text += "\\n";
        } else if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            text += static_cast<char>(byte);
        } else {
            char code[8];
            snprintf(code, sizeof code, "\\x%02x", byte);
            text += code;
        }
    }
    return text;
}

std::string file_text(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // An empty file sets the fail bit of text here, which is harmless: str() still returns the
    // empty string.
    text << file.rdbuf();
    return text.str();
}

Session::Session(const std::vector<std::string> &argv, Mode mode, const SessionExtras &extras)
{
    ignore_sigpipe();
    Arguments args(argv);
    Environment environment(extras.env);

    int child_in = -1, child_out = -1, child_err = -1;
    if (mode == Mode::pipe) {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            fail("pipe2");
        child_in = in[0];
        child_out = out[1];
        child_err = err[1];
        input_ = in[1];
        output_fd_ = out[0];
        errors_fd_ = err[0];
        if (extras.stdout_full) {
            // Without O_NONBLOCK the write that finds the pipe full would hang; with it, EAGAIN
            // marks the pipe as full. A pipe of 64 KiB takes 16 of these writes, which makes
            // filler_ 65536.
            fcntl(out[1], F_SETFL, O_NONBLOCK);
            const std::string dots(4096, '.');
            for (ssize_t put; (put = write(out[1], dots.data(), dots.size())) > 0;)
                filler_ += static_cast<std::size_t>(put);
            if (errno != EAGAIN)
                fail("filling stdout");
            // The child shares this open file and its flags. Left non-blocking, the program's
            // first write would fail with EAGAIN instead of waiting for the session to read.
            fcntl(out[1], F_SETFL, 0);
            matched_ = filler_;
        }
    } else {
        int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            fail("posix_openpt");
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0)
            fail("open pty");
        termios mode_bits{};
        tcgetattr(slave, &mode_bits);
        // Line-wise input stays on, and close_input relies on it: the terminal turns its \x04 into
        // an end of file.
        mode_bits.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        mode_bits.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(slave, TCSANOW, &mode_bits);
        child_in = child_out = child_err = slave;
        // Equal descriptors are how the other methods recognise terminal mode, and errors_fd_
        // stays -1 there.
        input_ = output_fd_ = master;
    }

    pid_ = start(args, environment, {child_in, child_out, child_err}, {},
                 extras.sigpipe_ignored ? std::vector<int>{SIGPIPE} : std::vector<int>{}, mode == Mode::terminal);
    close(child_in);
    // In terminal mode the three are one descriptor, which must be closed just once.
    if (child_out != child_in) {
        close(child_out);
        close(child_err);
    }
    for (int fd : {output_fd_, errors_fd_})
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

Session::~Session()
{
    // Once the child has been waited for, its number may belong to another process, so the kill
    // depends on reaped_.
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0 && input_ != output_fd_)
        close(input_);
    if (output_fd_ >= 0)
        close(output_fd_);
    if (errors_fd_ >= 0)
        close(errors_fd_);
}

// Reads what stdout and stderr have within the wait; false once stdout is at
// its end (or closed by close_output).
bool Session::read_some(std::chrono::milliseconds wait)
{
    pollfd fds[2] = {{output_fd_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
    if (output_fd_ < 0 && errors_fd_ < 0)
        return false;
    // A timeout or an interrupted poll does not mean the end, so the answer is true while stdout
    // is still held; the callers check their own deadline.
    if (poll(fds, 2, static_cast<int>(wait.count())) <= 0)
        return output_fd_ >= 0;
    if (fds[1].revents != 0 && !drain(errors_fd_, errors_)) {
        // Dropped at its end, because poll would otherwise return at once for the hang-up each
        // time and the wait would become a busy loop.
        close(errors_fd_);
        errors_fd_ = -1;
    }
    if (output_fd_ < 0)
        return false;
    return fds[0].revents == 0 || drain(output_fd_, output_);
}

bool Session::expect(std::string_view text, std::chrono::milliseconds timeout)
{
    auto deadline = steady::now() + timeout;
    for (;;) {
        auto at = output_.find(text, matched_);
        if (at != std::string::npos) {
            // Moves past the match, so a prompt counts once: with the output "a? a? ", two calls
            // for "a? " move matched_ from 0 to 3 and to 6, and a third waits for new output.
            matched_ = at + text.size();
            return true;
        }
        if (steady::now() >= deadline)
            return false;
        // The last bytes and the end of stdout can arrive in one read, so the text is looked for
        // once more before giving up; if it is there, the next pass takes it.
        if (!read_some(std::chrono::milliseconds(remaining_ms(deadline))) &&
            output_.find(text, matched_) == std::string::npos)
            return false;
    }
}

void Session::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // In pipe mode input_ is blocking, so a long answer waits here until the program has read
        // enough. If the program has closed its stdin, the write fails and send throws.
        ssize_t put = write(input_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            fail("write to program");
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void Session::close_input()
{
    if (input_ == output_fd_) {
        send("\x04"); // end of file at the start of a terminal line
    } else if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

void Session::close_output()
{
    // In terminal mode the descriptor also carries the input, so it stays open and the session
    // merely stops reading from it.
    if (output_fd_ >= 0 && output_fd_ != input_)
        close(output_fd_);
    output_fd_ = -1;
}

void Session::signal(int sig) { kill(pid_, sig); }

const char *mode_name(Session::Mode mode) { return mode == Session::Mode::pipe ? "pipe" : "terminal"; }

void PrintTo(Session::Mode mode, std::ostream *os) { *os << mode_name(mode); }

Outcome Session::finish(std::chrono::milliseconds timeout)
{
    // Comes first, since a program that reads to the end of its input would otherwise not end
    // before the deadline.
    close_input();
    auto deadline = steady::now() + timeout;
    // The work is done in the condition: read_some collects output until stdout ends or time runs
    // out.
    while (steady::now() < deadline && read_some(std::chrono::milliseconds(remaining_ms(deadline)))) {
    }
    Outcome outcome;
    reap(pid_, deadline, outcome);
    // Keeps the destructor from signalling a process number that is no longer this child's. For
    // the same reason finish is to be called once.
    reaped_ = true;
    // Picks up what arrived after the loop stopped, including stderr written after stdout had
    // ended. output() comes after it, so that the result holds these bytes, without the filling
    // dots.
    if (output_fd_ >= 0)
        drain(output_fd_, output_);
    if (errors_fd_ >= 0)
        drain(errors_fd_, errors_);
    outcome.out = output();
    outcome.err = errors_;
    return outcome;
}

} // namespace harness
