/* Preloaded into a benchmarked program: at exit, appends the process's peak
   resident memory (VmHWM, in KiB) to the file named by BENCH_PEAK_FILE. Read from
   inside because a process's own rusage peak also counts the forking parent's
   memory from before exec. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((destructor)) static void report_peak(void)
{
    const char *path = getenv("BENCH_PEAK_FILE");
    int status = open("/proc/self/status", O_RDONLY);
    if (path == NULL || status < 0)
        return;
    char text[4096];
    ssize_t got = read(status, text, sizeof text - 1);
    close(status);
    if (got <= 0)
        return;
    text[got] = '\0';
    const char *line = strstr(text, "VmHWM:");
    int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (line == NULL || out < 0)
        return;
    char number[32];
    int length = snprintf(number, sizeof number, "%ld\n", strtol(line + 6, NULL, 10));
    (void)!write(out, number, (size_t)length);
    close(out);
}
