// A Counter all in a header, with the include and the line.
#pragma once
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};

template struct counter_link<Counter>;
