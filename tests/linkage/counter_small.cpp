// A Counter whose whole data is one int, for the score driver, with a fluent
// put that returns the Counter itself. Each call is logged on stderr so the test
// can check which calls came, and in what order.
#include <cstdio>

#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    Counter &put(int score);
    int get();
    int increment();

private:
    int value_;
};

static_assert(counter_contract<Counter>());

Counter::Counter(int start) : value_(start) { fprintf(stderr, "Counter(%d)\n", start); }

Counter &Counter::put(int score)
{
    fprintf(stderr, "put(%d)\n", score);
    value_ = score;
    return *this;
}

int Counter::get()
{
    fprintf(stderr, "get()\n");
    return value_;
}

int Counter::increment()
{
    fprintf(stderr, "increment()\n");
    return ++value_;
}
