/* Preloaded into a program under test: sleep returns at once, time can be
   fixed, and every sleep, srand and rand call is logged, so a test can count the
   pauses and replay the coin without waiting or luck.
     ORVANTA_CALL_LOG   file that gets one line per call: "sleep 2", "srand 7", "rand"
     ORVANTA_FAKE_TIME  seconds that time() returns */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void log_call(const char *text)
{
    const char *path = getenv("ORVANTA_CALL_LOG");
    if (path == NULL)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    (void)!write(fd, text, strlen(text));
    close(fd);
}

unsigned int sleep(unsigned int seconds)
{
    char line[32];
    snprintf(line, sizeof line, "sleep %u\n", seconds);
    log_call(line);
    return 0;
}

time_t time(time_t *out)
{
    const char *fixed = getenv("ORVANTA_FAKE_TIME");
    time_t now;
    if (fixed != NULL) {
        now = (time_t)strtoll(fixed, NULL, 10);
    } else {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        now = ts.tv_sec;
    }
    if (out != NULL)
        *out = now;
    return now;
}

void srand(unsigned int seed)
{
    char line[32];
    snprintf(line, sizeof line, "srand %u\n", seed);
    log_call(line);
    void (*real)(unsigned int) = (void (*)(unsigned int))dlsym(RTLD_NEXT, "srand");
    real(seed);
}

int rand(void)
{
    log_call("rand\n");
    int (*real)(void) = (int (*)(void))dlsym(RTLD_NEXT, "rand");
    return real();
}
