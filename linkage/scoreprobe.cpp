// scoreprobe: a test driver for a score counter class that this unit does not
// contain. It is delivered compiled only; linking it with any implementation of
// Counter that keeps the contract in scoreprobe.h makes a program.
#include <cstdio>

#include "console.h"
#include "scoreprobe.h"

// The driver's view of Counter: the members it calls, and room for whatever
// data the implementation keeps. Sizing the object by a guess would let a larger
// implementation write past it into main's frame.
class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    alignas(counter_max_align) unsigned char room_[counter_max_size];
};

int main()
{
    Counter counter(0);
    counter.put(78);
    printf(" Score is %d\n", counter.get());
    int score = counter.increment();
    printf(" Score is %d\n", score);
    return finish("scoreprobe", 0);
}
