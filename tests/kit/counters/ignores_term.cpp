// Ignores the signal that a time limit ends a program with, and never returns;
// it waits asleep, as get_waits.cpp does.
#include <csignal>
#include <unistd.h>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get()
    {
        std::signal(SIGTERM, SIG_IGN);
        while (!ready)
            sleep(1);
        return score;
    }
    int increment() { return ++score; }

private:
    int score;
    volatile bool ready = false;
};
