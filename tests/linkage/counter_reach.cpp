// A Counter written without the contract check that, in one call, writes one
// byte REACH bytes from its start: REACHING_CALL is 0 for the constructor, 1 for
// put, 2 for get and 3 for increment. Outside the room the driver sets aside,
// the driver must stop at that write and name the call and the byte.
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    void reach(int call);

    int score_;
};

void Counter::reach(int call)
{
    if (call == REACHING_CALL)
        reinterpret_cast<volatile unsigned char *>(this)[REACH] = 1;
}

// The whole room is the Counter's, its data included, until it is built.
Counter::Counter(int start)
{
    reach(0);
    score_ = start;
}

void Counter::put(int score)
{
    reach(1);
    score_ = score;
}

int Counter::get()
{
    reach(2);
    return score_;
}

int Counter::increment()
{
    reach(3);
    return ++score_;
}
