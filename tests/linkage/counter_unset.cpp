// A Counter whose constructor leaves its total unset and whose put adds to it,
// as if it had started at 0: on a student's own stack it prints garbage, and in
// the driver's room it must too.
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    int total_;
};

static_assert(counter_contract<Counter>());

Counter::Counter(int /*start*/) {}

void Counter::put(int score) { total_ += score; }

int Counter::get() { return total_; }

int Counter::increment() { return ++total_; }
