// A score counter for scoreprobe.o: it keeps one int.
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    int score_;
};

// Every rule of the contract that the compiler can check, each broken one a
// compile error that names it, and each member the driver calls compiled here.
template struct counter_link<Counter>;

Counter::Counter(int start) : score_(start) {}
void Counter::put(int score) { score_ = score; }
int Counter::get() { return score_; }
int Counter::increment() { return ++score_; }
