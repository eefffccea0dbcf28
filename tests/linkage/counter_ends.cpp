// A Counter written without the contract check that ends the program in one of
// the ways a call should not, as ENDING says:
//   1  get() is interrupted (Ctrl-C) and would never have returned
//   2  increment() is terminated (a time limit) and would never have returned
//   3  put() calls exit(0)
//   4  the constructor calls exit(3)
//   5  a static object's destructor crashes, after every call has returned
//   6  a static object's destructor is terminated, after every call has returned
//   7  get() is sent a SIGSEGV that names an address outside the room, as only
//      a fault there would
//   8  put() prints the two lines a correct Counter makes the driver print, and
//      ends the process with _exit(0), which no exit handler sees
//   9  a global object's constructor calls exit(-1), before main
//  10  get() sends the process SIGINT, as Ctrl-C does, and returns: a driver
//      started with SIGINT ignored, as a background job is, must run on
//  11  put() prints a line through stdout's buffer and calls exit(0), with
//      stderr made a copy of stdout, so that the order of its line and the
//      driver's shows
// The driver must name the call, or the time after the last one, and never end
// with status 0; where it cannot (8, and 9, which ends before the driver has
// begun), its record must show that it did not get to its end.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    int score_;
};

namespace {

[[noreturn]] void hang_after(int signal)
{
    kill(getpid(), signal);
    for (;;)
        pause();
}

// Not a null pointer, which a sanitized build reports first.
int *volatile nowhere = reinterpret_cast<int *>(64);

struct Remains {
    Remains()
    {
        if (ENDING == 9)
            exit(-1);
    }
    ~Remains()
    {
        if (ENDING == 5)
            *nowhere = 1;
        if (ENDING == 6)
            hang_after(SIGTERM);
    }
} remains;

} // namespace

Counter::Counter(int start) : score_(start)
{
    if (ENDING == 4)
        exit(3);
}

void Counter::put(int score)
{
    if (ENDING == 3)
        exit(0);
    if (ENDING == 11) {
        printf("put(78) printed this\n");
        dup2(STDOUT_FILENO, STDERR_FILENO);
        exit(0);
    }
    if (ENDING == 8) {
        printf(" Score is 78\n Score is 79\n");
        fflush(stdout);
        _exit(0);
    }
    score_ = score;
}

int Counter::get()
{
    if (ENDING == 1)
        hang_after(SIGINT);
    if (ENDING == 10)
        kill(getpid(), SIGINT);
    if (ENDING == 7) {
        siginfo_t info = {};
        info.si_signo = SIGSEGV;
        info.si_code = SI_QUEUE;
        info.si_addr = reinterpret_cast<unsigned char *>(this) + 4096;
        syscall(SYS_rt_sigqueueinfo, getpid(), SIGSEGV, &info);
    }
    return score_;
}

int Counter::increment()
{
    if (ENDING == 2)
        hang_after(SIGTERM);
    return ++score_;
}
