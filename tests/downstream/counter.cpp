// A Counter written by somebody else for the installed score driver: it keeps
// its score and counts up by two, so the driver's lines show it is this one.
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    int score_;
};

static_assert(counter_contract<Counter>());

Counter::Counter(int start) : score_(start) {}

void Counter::put(int score) { score_ = score; }

int Counter::get() { return score_; }

int Counter::increment()
{
    score_ += 2;
    return score_;
}
