// put takes any type, with the include and the line.
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start) : score(start) {}
    template <class T>
    void put(T s)
    {
        score = static_cast<int>(s);
    }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};

template struct counter_link<Counter>;
