// Members that say what they do, with the include and the line.
#include <cstdio>

#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start) : score(start) { std::printf("made with %d\n", start); }
    void put(int s)
    {
        std::printf("put %d\n", s);
        score = s;
    }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};

template struct counter_link<Counter>;
