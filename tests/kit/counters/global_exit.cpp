// A global object whose constructor ends the program before main.
#include <cstdlib>

struct Setup {
    Setup() { std::exit(-1); }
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
