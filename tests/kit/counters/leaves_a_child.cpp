// Starts a process of its own that outlives the driver, in a session of its
// own, and says where it is in the file named by CHILD_PID. put() returns
// only once the child has done both, so that the driver cannot end, and ./try
// sweep up, before there is a child of this kind to find.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s)
    {
        score = s;
        int ready[2];
        if (pipe(ready) != 0)
            return;
        if (fork() == 0) {
            close(ready[0]);
            setsid();
            if (const char *file = std::getenv("CHILD_PID")) {
                if (FILE *out = std::fopen(file, "w")) {
                    std::fprintf(out, "%ld\n", static_cast<long>(getpid()));
                    std::fclose(out);
                }
            }
            close(ready[1]);
            sleep(60);
            _exit(0);
        }
        close(ready[1]);
        // The read ends, with nothing read, when the child has closed its end.
        char none;
        while (read(ready[0], &none, 1) > 0) {
        }
        close(ready[0]);
    }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
