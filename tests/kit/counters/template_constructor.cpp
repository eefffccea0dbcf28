// The constructor takes any type, with the include and the line.
#include "scoreprobe.h"

class Counter {
public:
    template <class T>
    explicit Counter(T start) : score(static_cast<int>(start))
    {
    }
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};

template struct counter_link<Counter>;
