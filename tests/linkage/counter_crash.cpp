// A Counter that crashes in one call: CRASH 1 writes through a pointer to
// nowhere in put (not a null one, which a sanitized build reports first), 2
// recurses in get until the stack runs out, 3 aborts in increment, 4 touches a
// file's mapping past the file's end in the constructor (a bus error). The
// driver must name the call, not die of a bare signal.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    int deeper(int depth);

    int score_;
    int *volatile nowhere_ = reinterpret_cast<int *>(64);
};

Counter::Counter(int start) : score_(start)
{
    if (CRASH == 4) {
        FILE *empty = tmpfile();
        void *mapped =
            empty == nullptr ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fileno(empty), 0);
        if (mapped == MAP_FAILED)
            abort();
        *static_cast<volatile int *>(mapped) = start;
    }
}

void Counter::put(int score)
{
    if (CRASH == 1)
        *nowhere_ = score;
    score_ = score;
}

// Each level keeps a frame of its own, so the compiler cannot make a loop of it.
int Counter::deeper(int depth)
{
    volatile int frame[64] = {depth};
    return depth == score_ - 1 ? 0 : deeper(depth + 1) + frame[0];
}

int Counter::get()
{
    if (CRASH == 2)
        return deeper(score_);
    return score_;
}

int Counter::increment()
{
    if (CRASH == 3)
        abort();
    return ++score_;
}
