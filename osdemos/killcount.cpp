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

// Appends the decimal digits of a non-negative number.
char *append_number(char *at, int number)
{
    char digits[12];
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

// A count line that cannot be written ends the program, as a banner that cannot
// be written does. Inside the handler only async-signal-safe calls will do:
// strerrordesc_np only looks the reason up in a table (no locale, no lock, no
// allocation, unlike strerror), and _exit leaves stdio alone.
[[noreturn]] void stop_on_write_error(int error)
{
    const char *why = strerrordesc_np(error);
    char message[128];
    char *end = append_text(message, "killcount: write error: ");
    end = append_text(end, why != nullptr ? why : "unknown error");
    *end++ = '\n';
    // Nothing is left to do if even stderr refuses it: the status still says it.
    // write is declared warn_unused_result, which a bare (void) does not silence.
    (void)!write(STDERR_FILENO, message, static_cast<size_t>(end - message));
    _exit(1);
}

// printf may be in the middle of its own work when a signal interrupts it, so the
// handler formats its line itself and hands it to write, which is safe here.
void getsig(int sig)
{
    static int count = 0;
    int saved_errno = errno;
    ++count;

    char line[64];
    char *end = append_text(line, "signal ");
    end = append_number(end, sig);
    end = append_text(end, " again, ");
    end = append_number(end, count);
    end = append_text(end, "th time \n");
    if (!write_out(line, static_cast<size_t>(end - line)))
        stop_on_write_error(errno);

    // Some platforms reset a handler when it runs; put it back for the next one.
    signal(43, getsig);
    errno = saved_errno;
}

} // namespace

int main()
{
    signal(43, getsig);
    printf("start counting keyboard kills\n");
    // The handler writes straight to the descriptor, so the banner must be out
    // first; and a program whose output goes nowhere must not wait for ever.
    check_output("killcount");
    // Waiting in pause rather than spinning: the loop costs no processor time, and
    // each delivery wakes it only to go back to waiting.
    for (;;)
        pause();
}
