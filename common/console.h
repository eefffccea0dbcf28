// How the console programs end when something went wrong: one line on stderr,
// "program: what failed: why", and exit status 1.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each program keeps these to itself (the unnamed namespace); not every program
// ends in every way, hence [[maybe_unused]].
namespace {

// Output that could not be written must stop the program, not let it run on
// printing into nothing. stdio reports a failed write only through the stream's
// error flag: a write made when a line ended or the buffer filled up fails
// there and its bytes are dropped, so a later flush that succeeds proves
// nothing. So the buffered bytes are pushed out and then the flag is checked.
// On failure the program ends at once, through _exit: what stdio still holds is
// not tried again on the way out, so nothing more is printed.
[[maybe_unused]] void check_output(const char *program)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: write error: %s\n", program, strerror(errno));
        _exit(1);
    }
}

// A read that got no character: either stdin failed, and the system says why, or
// it simply ran out before the program had what it needed.
[[maybe_unused]] [[noreturn]] void input_ended(const char *program, const char *unfinished)
{
    const char *why = ferror(stdin) ? strerror(errno) : unfinished;
    fprintf(stderr, "%s: reading an answer: %s\n", program, why);
    exit(1);
}

// The last check of a program that ends by itself: success only when all of
// its output was written.
[[maybe_unused]] int finish(const char *program, int status)
{
    check_output(program);
    return status;
}

} // namespace
