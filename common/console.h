// Failure lines shared by the console programs. Each goes to stderr as one line,
// "program: what failed: why", and the program then ends with status 1.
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

} // namespace
