// scoreprobe: a test driver for a score counter class that this unit does not
// contain. It is delivered compiled only; linking it with any implementation of
// Counter that keeps the contract in scoreprobe.h makes a program.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "scoreprobe.h"

// The driver's view of Counter: the members it calls, and room for whatever
// data the implementation keeps. Sizing the object by a guess would let a larger
// implementation write past it.
class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    alignas(counter_max_align) unsigned char room_[counter_max_size];
};

static_assert(counter_contract<Counter>());

namespace {

// The Counter and, right after its room, guard bytes of the same size. A Counter
// that outgrows the room writes into the guard, inside this one object in
// main's frame, and the driver sees it after the call; without the guard the
// same writes would run over the frames above main's, or past the top of the
// stack, before any check could run. The guard is set before the constructor
// runs, so that the constructor is watched too.
struct Probe {
    explicit Probe(int start) : counter((memset(guard, 0xa5, sizeof guard), start)) {}

    // Stops the program once a call has written past the room: what lies there
    // is no longer the Counter's, and nothing that follows could be trusted.
    void check(const char *call) const
    {
        for (unsigned char byte : guard) {
            if (byte != 0xa5) {
                fprintf(stderr, "scoreprobe: %s: wrote past the %zu bytes set aside for the Counter\n", call,
                        counter_max_size);
                exit(1);
            }
        }
    }

    Counter counter;
    unsigned char guard[counter_max_size];
};

} // namespace

int main()
{
    Probe probe(0);
    Counter &counter = probe.counter;
    probe.check("Counter(0)");
    counter.put(78);
    probe.check("put(78)");
    printf(" Score is %d\n", counter.get());
    probe.check("get()");
    int score = counter.increment();
    probe.check("increment()");
    printf(" Score is %d\n", score);
    return finish("scoreprobe", 0);
}
