/* Preloaded into a program under test to reach what a plain run cannot: sleep
   returns at once, time can be fixed, and every sleep, srand and rand call is
   logged, so a test can count the pauses and replay the coin without waiting or
   luck; and reads and writes on descriptors above stderr (a pipe of the
   program's own) can be made to come in pieces or fail, and so can the move of
   a descriptor to a higher number.
     ORVANTA_CALL_LOG     file that gets one line per call: "sleep 2", "srand 7", "rand",
                          and one per fault made: "read 16 cut to 5", "read failed",
                          "read ended", "write failed"
     ORVANTA_FAKE_TIME    seconds that time() returns
     ORVANTA_PIPE_FAULT   "pieces": reads return at most 5 bytes;
                          "read-error", "write-error": those calls fail with EIO;
                          "read-end": reads find the end of the data;
                          "dup-error": fcntl's F_DUPFD, on any descriptor, fails
                          with EMFILE ("dup failed")
     ORVANTA_REFUSE_THREAD N: the Nth pthread_create fails with EAGAIN and leaves
                          garbage in the handle, as POSIX allows ("pthread_create 4
                          refused")
     ORVANTA_LINE_BUFFERED  stdout is line-buffered from the start, as on a terminal,
                          whatever it is ("stdout line-buffered")
   A fault that is logged is a fault that fired: a test checks the log so that it
   cannot pass because its fault never reached the program.

   Fortified builds call __read_chk where the source says read, so both names
   are caught. This file defines read itself, which a fortified header would
   define inline first, so it is never fortified. */
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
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
    ssize_t (*real_write)(int, const void *, size_t) = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    (void)!real_write(fd, text, strlen(text));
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

static int pipe_fault(int fd, const char *fault)
{
    const char *wanted = getenv("ORVANTA_PIPE_FAULT");
    return fd > 2 && wanted != NULL && strcmp(wanted, fault) == 0;
}

/* The faults of a read; returns 1 with the result in *result when the call must
   not reach the system, and shortens *count for pieces. */
static int read_fault(int fd, size_t *count, ssize_t *result)
{
    if (pipe_fault(fd, "read-error")) {
        log_call("read failed\n");
        errno = EIO;
        *result = -1;
        return 1;
    }
    if (pipe_fault(fd, "read-end")) {
        log_call("read ended\n");
        *result = 0;
        return 1;
    }
    if (pipe_fault(fd, "pieces") && *count > 5) {
        char line[48];
        snprintf(line, sizeof line, "read %zu cut to 5\n", *count);
        log_call(line);
        *count = 5;
    }
    return 0;
}

ssize_t read(int fd, void *buf, size_t count)
{
    ssize_t result;
    if (read_fault(fd, &count, &result))
        return result;
    ssize_t (*real)(int, void *, size_t) = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    return real(fd, buf, count);
}

ssize_t __read_chk(int fd, void *buf, size_t count, size_t room)
{
    ssize_t result;
    if (read_fault(fd, &count, &result))
        return result;
    ssize_t (*real)(int, void *, size_t, size_t) =
        (ssize_t(*)(int, void *, size_t, size_t))dlsym(RTLD_NEXT, "__read_chk");
    return real(fd, buf, count, room);
}

ssize_t write(int fd, const void *buf, size_t count)
{
    ssize_t (*real)(int, const void *, size_t) = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    if (pipe_fault(fd, "write-error")) {
        log_call("write failed\n");
        errno = EIO;
        return -1;
    }
    return real(fd, buf, count);
}

/* A program started with a standard stream closed gets that number for the
   first end of its pipe, and must move the end above it: here the move fails
   as it would with every higher descriptor in use. */
static int dup_fault(int cmd)
{
    const char *wanted = getenv("ORVANTA_PIPE_FAULT");
    if ((cmd != F_DUPFD && cmd != F_DUPFD_CLOEXEC) || wanted == NULL || strcmp(wanted, "dup-error") != 0)
        return 0;
    log_call("dup failed\n");
    errno = EMFILE;
    return 1;
}

/* The third argument, when there is one, is an int or a pointer, and is passed
   on as a pointer, as the C library's own fcntl reads it. */
static int fake_fcntl(const char *name, int fd, int cmd, void *arg)
{
    if (dup_fault(cmd))
        return -1;
    int (*real)(int, int, ...) = (int (*)(int, int, ...))dlsym(RTLD_NEXT, name);
    return real(fd, cmd, arg);
}

int fcntl(int fd, int cmd, ...)
{
    va_list rest;
    va_start(rest, cmd);
    void *arg = va_arg(rest, void *);
    va_end(rest);
    return fake_fcntl("fcntl", fd, cmd, arg);
}

/* What a build with large file offsets on a 32-bit machine calls instead. */
int fcntl64(int fd, int cmd, ...)
{
    va_list rest;
    va_start(rest, cmd);
    void *arg = va_arg(rest, void *);
    va_end(rest);
    return fake_fcntl("fcntl64", fd, cmd, arg);
}

int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
    static int calls = 0;
    const char *refused = getenv("ORVANTA_REFUSE_THREAD");
    int call = __atomic_add_fetch(&calls, 1, __ATOMIC_RELAXED);
    if (refused != NULL && atoi(refused) == call) {
        char line[48];
        snprintf(line, sizeof line, "pthread_create %d refused\n", call);
        log_call(line);
        memset(thread, 0xa5, sizeof *thread);
        return EAGAIN;
    }
    int (*real)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *) =
        (int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *))dlsym(RTLD_NEXT, "pthread_create");
    return real(thread, attr, start, arg);
}

__attribute__((constructor)) static void line_buffer_stdout(void)
{
    if (getenv("ORVANTA_LINE_BUFFERED") == NULL)
        return;
    setvbuf(stdout, NULL, _IOLBF, BUFSIZ);
    log_call("stdout line-buffered\n");
}
