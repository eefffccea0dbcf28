// Starts a process of its own that outlives the driver, in a session of its
// own, and says where it is in the file named by CHILD_PID.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s)
    {
        score = s;
        if (fork() == 0) {
            setsid();
            if (const char *file = std::getenv("CHILD_PID")) {
                if (FILE *out = std::fopen(file, "w")) {
                    std::fprintf(out, "%ld\n", static_cast<long>(getpid()));
                    std::fclose(out);
                }
            }
            sleep(60);
            _exit(0);
        }
    }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
