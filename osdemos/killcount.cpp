// killcount: catching a signal again and again. Every delivery of signal 43 runs
// the handler, which counts it and prints a numbered line; the program has no way
// to end by itself, and ends only when a signal with a deadly default action,
// such as the terminal's interrupt, reaches it.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "console.h"

namespace {

// Tests build a copy that counts on from just below the largest numbers a line
// must show; the program itself starts from zero.
#ifndef KILLCOUNT_START
#define KILLCOUNT_START 0
#endif

// Appends the decimal digits of a number.
char *append_number(char *at, unsigned long long number)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (n > 0)
        *at++ = digits[--n];
    return at;
}

char *append_text(char *at, const char *text)
{
    while (*text != '\0')
        *at++ = *text++;
    return at;
}

// Writes all of the text to stdout; a file may take a line in parts.
bool write_out(const char *text, size_t size)
{
    while (size > 0) {
        ssize_t put = write(STDOUT_FILENO, text, size);
        if (put < 0)
            return false;
        text += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Why a count line could not be written, for main to report: the handler may
// only make async-signal-safe calls, and looking up the reason is not one.
volatile sig_atomic_t write_error = 0;

// printf may be in the middle of its own work when a signal interrupts it, so the
// handler formats its line itself and hands it to write, which is safe here.
void getsig(int sig)
{
    // 64 bits: at a million signals a second, more than half a million years
    // would pass before the count ran out.
    static unsigned long long count = KILLCOUNT_START;
    if (write_error != 0)
        return;
    int saved_errno = errno;
    ++count;

    char line[64];
    char *end = append_text(line, "signal ");
    end = append_number(end, static_cast<unsigned>(sig));
    end = append_text(end, " again, ");
    end = append_number(end, count);
    // "1th", "2th", "3th": always "th", and a space before the newline, the
    // output this program keeps.
    end = append_text(end, "th time \n");
    if (!write_out(line, static_cast<size_t>(end - line)))
        write_error = errno;

    // Some platforms reset a handler when it runs; put it back for the next one.
    signal(43, getsig);
    errno = saved_errno;
}

} // namespace

int main()
{
    // The handler writes straight to the descriptor, so the banner must be out
    // first: signal 43 is held back until then, and a delivery that comes in
    // the meantime waits, pending, and is counted after it.
    sigset_t held;
    sigset_t waiting;
    sigemptyset(&held);
    sigaddset(&held, 43);
    sigprocmask(SIG_BLOCK, &held, &waiting);
    signal(43, getsig);
    // No key sends signal 43, but "keyboard kills" is the banner this program keeps.
    printf("start counting keyboard kills\n");
    // A program whose output goes nowhere must not wait for ever.
    check_output("killcount");

    // Waiting with signal 43 let through, rather than spinning: the loop costs no
    // processor time, and each delivery wakes it only to go back to waiting,
    // unless a count line could not be written.
    sigdelset(&waiting, 43);
    for (;;) {
        sigsuspend(&waiting);
        if (write_error != 0) {
            fprintf(stderr, "killcount: write error: %s\n", strerror(write_error));
            _exit(1);
        }
    }
}
