// scoreprobe: a test driver for a score counter class that this unit does not
// contain. It is delivered compiled only; linking it with any implementation of
// Counter that keeps the contract in scoreprobe.h makes a program.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "scoreprobe.h"

// The driver's view of Counter: the members it calls, declared as the contract
// has them, since the linker finds each one by its name and parameter types;
// and nothing of the data, which is the implementation's own and lives in the
// guarded room that main sets aside, not in an object whose size this unit
// would have to guess.
class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();
};

static_assert(counter_contract<Counter>());

namespace {

// The Counter is built as the base part of a Held, so the driver calls the
// constructor for a base part. Every compiler emits that one wherever it emits
// the constructor at all; for a constructor defined in the class, clang emits
// no other.
// It is placed in the room by an operator new of its own, which stays inside
// this unit, as <new>'s would not in a build that inlines nothing.
struct Held : Counter {
    Held() : Counter(0) {}
    static void *operator new(std::size_t /*size*/, void *place) { return place; }
};

// A Counter that misbehaves is stopped with a line that names the call it was
// in, rather than corrupting the driver or dying of a bare signal; the
// machinery for that follows main.
unsigned char *guard_room(unsigned char *area);
void begin_call(const char *call);
void end_call();

// How far the run got, noted in the record that whoever started the driver
// may have opened for it (see scoreprobe.h); the record begins before any
// code of the Counter runs, and is set up where the machinery follows main.
void note(const char *event);
void note(const char *event, int value);

} // namespace

int main()
{
    static unsigned char area[4 * 65536];
    unsigned char *room = guard_room(area);
    begin_call("Counter(0)");
    Counter &counter = *new (room) Held;
    end_call();
    begin_call("put(78)");
    counter.put(78);
    end_call();
    begin_call("get()");
    int got = counter.get();
    end_call();
    note("get", got);
    // Both lines begin with a space: the output the driver keeps.
    printf(" Score is %d\n", got);
    begin_call("increment()");
    int score = counter.increment();
    end_call();
    note("increment", score);
    printf(" Score is %d\n", score);
    check_output("scoreprobe");
    note("end");
    return 0;
}

namespace {

// The room is exactly counter_max_size bytes, and the 64 KiB or more on either
// side of it are made inaccessible, so a Counter that reaches outside stops at
// that very access, not later, and not after it has run over something else.
// Protection comes in whole pages: the room ends where its pages end, and where
// a page is larger than the room, the bytes of its pages before the room are
// filled with a pattern and checked after every call.
unsigned char *guarded;     // the first inaccessible byte before the room
unsigned char *room;        // where the Counter is built
unsigned char *slack;       // the bytes of the room's pages before it
unsigned char *guarded_end; // one past the last inaccessible byte after it
#if defined(__s390x__)
long fault_page; // the page a fault is reported by, found before a handler may need it
#endif
// Where the driver is, for whatever ends it: in the call last begun, or past it.
const char *volatile last_call;
volatile sig_atomic_t calls_begun, returned;
constexpr sig_atomic_t calls = 4;
// How both ways of finding a byte outside the room end their line.
const char outside_room[] = " of the Counter, outside the 4096 bytes set aside for it (bytes 0 to 4095)\n";

[[noreturn]] void fail(const char *what, const char *why)
{
    fprintf(stderr, "scoreprobe: %s: %s\n", what, why);
    exit(1);
}

void say(const char *text)
{
    // Nothing more can be done about a failed write on the way out.
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, strlen(text));
}

// A signal handler may not use printf, so a number is spelt out by hand, in
// the bytes that end at end; returns where it begins.
char *spell(long number, char *end)
{
    char *first = end;
    unsigned long magnitude = number < 0 ? 0UL - static_cast<unsigned long>(number) : number;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        *--first = '-';
    return first;
}

void say_number(long number)
{
    char digits[24];
    digits[sizeof digits - 1] = '\0';
    say(spell(number, digits + sizeof digits - 1));
}

// The record's descriptor, or -1 when there is none.
int record = -1;

// Each line goes out in one write, so that a reader never sees half of one (a
// line this short on a pipe is never split). A record that cannot be written
// changes nothing else: the run goes on as it would without one.
void note_line(const char *line, size_t length)
{
    while (record >= 0 && write(record, line, length) < 0 && errno == EINTR) {
    }
}

void note(const char *event)
{
    char line[16];
    size_t length = strlen(event);
    memcpy(line, event, length);
    line[length] = '\n';
    note_line(line, length + 1);
}

void note(const char *event, int value)
{
    char line[48];
    char *end = line + sizeof line;
    *--end = '\n';
    char *first = spell(value, end);
    *--first = ' ';
    size_t length = strlen(event);
    first -= length;
    memcpy(first, event, length);
    note_line(first, line + sizeof line - first);
}

// Registered before any other exit handler, so it runs after all of them: the
// process went through exit, whoever called it, and got to its very end.
void note_exit() { note("exit"); }

// Given the first priority a program may use, this runs before every other
// static initialisation of the program, a Counter's global objects included.
// The variable is removed whatever it holds, so that the Counter finds
// nothing of it, and the descriptor is not handed on to any program the
// Counter runs.
[[gnu::constructor(101)]] void open_record()
{
    const char *given = getenv("SCOREPROBE_RECORD");
    int fd = given != nullptr && *given != '\0' ? 0 : -1;
    for (const char *digit = given; fd >= 0 && *digit != '\0'; ++digit) {
        bool fits = *digit >= '0' && *digit <= '9' && fd <= (INT_MAX - 9) / 10;
        fd = fits ? fd * 10 + (*digit - '0') : -1;
    }
    unsetenv("SCOREPROBE_RECORD");
    if (fd < 0)
        return;
    // One open for reading only is not refused here: writing to it fails, and
    // changes nothing else.
    int descriptor = fcntl(fd, F_GETFD);
    if (descriptor < 0 || fcntl(fd, F_SETFD, descriptor | FD_CLOEXEC) != 0)
        return;
    record = fd;
    note("start");
    atexit(note_exit);
}

// After the last call only the Counter's static objects and exit handlers are
// left to run, and what goes wrong then is theirs, not increment()'s.
void say_where()
{
    say("scoreprobe: ");
    if (last_call == nullptr) {
        say("before the first call");
    } else if (!returned) {
        say(last_call);
    } else if (calls_begun == calls) {
        say("after the last call");
    } else {
        say("after ");
        say(last_call);
        say(" returned");
    }
}

// Whatever the Counter did wrong, the driver names the call it was in and ends
// with status 1, rather than dying of a bare signal.
void caught(int signal, siginfo_t *info, void * /*context*/)
{
    auto *at = static_cast<unsigned char *>(info->si_addr);
    say_where();
    // A signal sent by kill or raise has no faulting address, only fields that
    // share its place.
    if (signal == SIGSEGV && info->si_code > 0 && at >= guarded && at < guarded_end) {
#if defined(__s390x__)
        // IBM Z reports only the page of a fault, so the page is what is named.
        say(": reached bytes ");
        say_number(at - room);
        say(" to ");
        say_number(at - room + fault_page - 1);
#else
        say(": reached byte ");
        say_number(at - room);
#endif
        say(outside_room);
    } else {
        say(": crashed: ");
        say(signal == SIGSEGV   ? "Segmentation fault\n"
            : signal == SIGBUS  ? "Bus error\n"
            : signal == SIGILL  ? "Illegal instruction\n"
            : signal == SIGFPE  ? "Floating point exception\n"
            : signal == SIGTRAP ? "Trace/breakpoint trap\n"
                                : "Aborted\n");
    }
    _exit(1);
}

// Ctrl-C, or a time limit run out, ends a call that would not return: the line
// names it, and the driver then ends by that very signal, as whoever sent it
// expects. Between calls the driver only writes its lines, and ends silently.
void stopped(int signal)
{
    if (last_call != nullptr && (!returned || calls_begun == calls)) {
        say_where();
        say(returned ? ": did not end: " : ": did not return: ");
        say(signal == SIGINT ? "Interrupt\n" : "Terminated\n");
    }
    // The handler was set to be reset on entry and not to block its signal.
    raise(signal);
    _exit(1);
}

// A Counter call that ends the process with exit, whatever its status, has
// not kept the contract, and the driver's status must not say it has. As the
// last exit handler registered before the calls, this one runs first.
void exited()
{
    if (last_call == nullptr || returned)
        return;
    fflush(stdout);
    say_where();
    say(": called exit instead of returning\n");
    _exit(1);
}

void lift_guard()
{
    mprotect(guarded, room + counter_max_size - guarded, PROT_READ | PROT_WRITE);
    mprotect(room + counter_max_size, guarded_end - room - counter_max_size, PROT_READ | PROT_WRITE);
}

// area is main's storage for the room and its guards: four times 64 KiB hold
// the room's pages, the guards, and what aligning them to a page takes.
unsigned char *guard_room(unsigned char *area)
{
    static_assert(counter_max_size == 4096);
#if defined(__s390x__)
    fault_page = sysconf(_SC_PAGESIZE);
#endif
#ifdef SCOREPROBE_PAGE_SIZE
    long page = SCOREPROBE_PAGE_SIZE; // a test's copy of the driver, as larger pages make it
#else
    long page = sysconf(_SC_PAGESIZE);
#endif
    if (page <= 0 || page > 65536)
        fail("guarding the Counter's room", "the page size is not one the driver can guard with");
    long guard = 65536;                                                         // a multiple of any such page
    long span = (static_cast<long>(counter_max_size) + page - 1) / page * page; // the room's pages
    guarded = area + (page - reinterpret_cast<uintptr_t>(area) % page) % page;
    slack = guarded + guard;
    room = slack + span - counter_max_size;
    guarded_end = room + counter_max_size + guard;
    // The room starts with the pattern too, rather than zeroed as static
    // storage is: an object on a student's own stack never starts at zero, so
    // a member that the constructor leaves unset must show in the scores
    // instead of passing for one set to 0.
    memset(slack, 0xa5, room + counter_max_size - slack);
    if (mprotect(guarded, guard, PROT_NONE) != 0 || mprotect(room + counter_max_size, guard, PROT_NONE) != 0)
        fail("guarding the Counter's room", strerror(errno));
    // Lifted on the way out: what reads all of memory then, as a leak checker
    // does, must not fault.
    atexit(lift_guard);
    atexit(exited);

    // A Counter that recurses without end overflows the stack, and the handler
    // then needs a stack of its own.
    static unsigned char handler_stack[65536];
    stack_t stack = {};
    stack.ss_sp = handler_stack;
    stack.ss_size = sizeof handler_stack;
    struct sigaction action = {};
    action.sa_sigaction = caught;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    if (sigaltstack(&stack, nullptr) != 0)
        fail("guarding the Counter's calls", strerror(errno));
    const int crashes[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
    for (int signal : crashes) {
        if (sigaction(signal, &action, nullptr) != 0)
            fail("guarding the Counter's calls", strerror(errno));
    }
    struct sigaction stop = {};
    stop.sa_handler = stopped;
    stop.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    const int stops[] = {SIGINT, SIGTERM};
    for (int signal : stops) {
        // One the driver was started with ignored, as a background job's
        // Ctrl-C is, stays ignored.
        struct sigaction given = {};
        if (sigaction(signal, nullptr, &given) != 0 ||
            (given.sa_handler != SIG_IGN && sigaction(signal, &stop, nullptr) != 0))
            fail("guarding the Counter's calls", strerror(errno));
    }
    return room;
}

// Everything printed so far goes out before a call, so that a call that ends
// the driver takes none of it along; the name is what a crash in the call
// reports.
void begin_call(const char *call)
{
    check_output("scoreprobe");
    last_call = call;
    returned = 0;
    calls_begun = calls_begun + 1;
}

// A write into the room's pages before the room faults nowhere, so it is found
// by the pattern it disturbed.
void end_call()
{
    returned = 1;
    for (unsigned char *byte = slack; byte < room; ++byte) {
        if (*byte != 0xa5) {
            fprintf(stderr, "scoreprobe: %s: wrote byte %ld%s", last_call, static_cast<long>(byte - room),
                    outside_room);
            exit(1);
        }
    }
}

} // namespace
