// A constructor that always ends the program: the members after it must still
// be compiled, so that the driver links and names the call.
#include <cstdlib>

class Counter {
public:
    Counter(int start) : score(start) { std::exit(0); }
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
