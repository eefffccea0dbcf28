// A constructor with a step that defaults to one.
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start, int step = 1);
    void put(int s);
    int get();
    int increment();

private:
    int score;
    int step;
};

template struct counter_link<Counter>;

Counter::Counter(int start, int step) : score(start), step(step) {}
void Counter::put(int s) { score = s; }
int Counter::get() { return score; }
int Counter::increment() { return score += step; }
