// How the console programs end when something went wrong: one line on stderr,
// "program: what failed: why", and exit status 1.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A read that got no character: either stdin failed, and the system says why, or
// it simply ran out before the program had what it needed.
[[noreturn]] inline void input_ended(const char *program, const char *unfinished)
{
    const char *why = ferror(stdin) ? strerror(errno) : unfinished;
    fprintf(stderr, "%s: reading an answer: %s\n", program, why);
    exit(1);
}

// Output that could not be written must not end as success. stdio reports a
// failed write only through the stream's error flag, so the last buffered bytes
// are pushed out here and the flag is checked before the program reports status.
inline int finish(const char *program, int status)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: write error: %s\n", program, strerror(errno));
        return 1;
    }
    return status;
}

} // namespace
