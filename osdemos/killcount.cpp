// killcount: catching a signal again and again. Every delivery of signal 43 runs
// the handler, which counts it and prints a numbered line; the program has no way
// to end by itself, and ends only when a signal with a deadly default action,
// such as the terminal's interrupt, reaches it.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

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
    (void)!write(STDOUT_FILENO, line, static_cast<size_t>(end - line));

    // Some platforms reset a handler when it runs; put it back for the next one.
    signal(43, getsig);
    errno = saved_errno;
}

} // namespace

int main()
{
    signal(43, getsig);
    printf("start counting keyboard kills\n");
    // The handler writes straight to the descriptor; the banner must be out first.
    fflush(stdout);
    // Waiting in pause rather than spinning: the loop costs no processor time, and
    // each delivery wakes it only to go back to waiting.
    for (;;)
        pause();
}
