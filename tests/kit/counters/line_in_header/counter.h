// The include and the line in the student's own header, which the .cpp includes.
#pragma once
#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int s);
    int get();
    int increment();

private:
    int score;
};

template struct counter_link<Counter>;
