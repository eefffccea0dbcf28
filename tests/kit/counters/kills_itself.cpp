// A Counter that kills its own process, long before any time limit.
#include <csignal>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get()
    {
        std::raise(SIGKILL);
        return score;
    }
    int increment() { return ++score; }

private:
    int score;
};
