// get waits for a flag that nothing sets, looking at it once a second. It
// waits asleep, and takes no processor time from the tests run beside it
// (endless_loop.cpp is the Counter that spins).
#include <unistd.h>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get()
    {
        while (!ready)
            sleep(1);
        return score;
    }
    int increment() { return ++score; }

private:
    int score;
    volatile bool ready = false;
};
