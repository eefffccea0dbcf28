// A Counter twice the size of the room the driver sets aside, written without
// the contract check, that fills all of its data when it is built and on every
// call: the driver must see that it wrote past the room and stop, not crash or
// run on.
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    void fill(int score);

    int slots_[2 * counter_max_size / sizeof(int)];
};

static_assert(sizeof(Counter) == 2 * counter_max_size);

void Counter::fill(int score)
{
    for (int &slot : slots_)
        slot = score;
}

Counter::Counter(int start) { fill(start); }

void Counter::put(int score) { fill(score); }

int Counter::get() { return slots_[0]; }

int Counter::increment()
{
    fill(slots_[0] + 1);
    return slots_[0];
}
