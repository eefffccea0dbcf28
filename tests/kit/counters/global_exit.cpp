// A global object whose constructor ends the program before main, with a
// status that a shell reports as it would SIGABRT (128 + 6): only the
// driver's record tells an exit from a signal.
#include <cstdlib>

struct Setup {
    Setup() { std::exit(134); }
} setup;

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
