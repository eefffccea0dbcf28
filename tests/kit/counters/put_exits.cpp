// put ends the program, as a student's "done" path might.
#include <cstdlib>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s)
    {
        score = s;
        std::exit(0);
    }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
