// A Counter of 1 KiB, aligned to 16 bytes, that fills all of its data and checks
// all of it on every call: if the driver gave it less room than it needs, the
// driver's own frame and this object would overwrite each other. Its put keeps
// the score in every slot and its increment adds ten, so the values printed can
// only have come from here. Each call is logged on stderr.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    int put(int score);
    int get();
    int increment();

private:
    void check(const char *call);
    void fill(int score);

    alignas(16) int slots_[256];
};

static_assert(sizeof(Counter) == 1024 && alignof(Counter) == 16);
static_assert(counter_contract<Counter>());

void Counter::fill(int score)
{
    for (int &slot : slots_)
        slot = score;
}

void Counter::check(const char *call)
{
    fprintf(stderr, "%s\n", call);
    if (reinterpret_cast<std::uintptr_t>(this) % 16 != 0) {
        fprintf(stderr, "counter misaligned\n");
        abort();
    }
    for (int slot : slots_) {
        if (slot != slots_[0]) {
            fprintf(stderr, "counter overwritten\n");
            abort();
        }
    }
}

Counter::Counter(int start)
{
    fill(start);
    check("Counter(0)");
}

int Counter::put(int score)
{
    check("put(78)");
    fill(score);
    return -1;
}

int Counter::get()
{
    check("get()");
    return slots_[0];
}

int Counter::increment()
{
    check("increment()");
    fill(slots_[0] + 10);
    return slots_[255];
}
