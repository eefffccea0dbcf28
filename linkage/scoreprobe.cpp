// scoreprobe: a test driver for a score counter class that this unit does not
// contain. It is delivered compiled only; linking it with any implementation of
// Counter that keeps the contract in scoreprobe.h makes a program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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

// The Counter lives in static storage with guard bytes right after its room. A
// Counter that outgrows the room writes into the guard, where the driver sees it
// after the call; in main's frame the same writes would run into the frames
// above it, or past the top of the stack, before any check could run.
struct {
    alignas(Counter) unsigned char room[sizeof(Counter)];
    unsigned char guard[counter_max_size];
} storage;

// Stops the program once a call has written past the room: what lies there is
// no longer the driver's, and nothing that follows could be trusted.
void check_room(const char *call)
{
    for (unsigned char byte : storage.guard) {
        if (byte != 0xa5) {
            fprintf(stderr, "scoreprobe: %s: wrote past the %zu bytes set aside for the Counter\n", call,
                    counter_max_size);
            exit(1);
        }
    }
}

} // namespace

int main()
{
    memset(storage.guard, 0xa5, sizeof storage.guard);
    // Built in place, after the guard is set, so that the constructor is watched
    // too; the object is never destroyed.
    Counter &counter = *new (storage.room) Counter(0);
    check_room("Counter(0)");
    counter.put(78);
    check_room("put(78)");
    printf(" Score is %d\n", counter.get());
    check_room("get()");
    int score = counter.increment();
    check_room("increment()");
    printf(" Score is %d\n", score);
    return finish("scoreprobe", 0);
}
