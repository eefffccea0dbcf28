// A Counter larger than the room the driver sets aside, written without the
// contract check, that reaches its far end in one call only: OVERRUNNING_CALL
// is 1 for put, 2 for get and 3 for increment. The driver must name that call.
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    void reach(int call);

    int slots_[2 * counter_max_size / sizeof(int)];
};

void Counter::reach(int call)
{
    if (call == OVERRUNNING_CALL)
        slots_[sizeof slots_ / sizeof slots_[0] - 1] = call;
}

Counter::Counter(int start) { slots_[0] = start; }

void Counter::put(int score)
{
    slots_[0] = score;
    reach(1);
}

int Counter::get()
{
    reach(2);
    return slots_[0];
}

int Counter::increment()
{
    reach(3);
    return ++slots_[0];
}
