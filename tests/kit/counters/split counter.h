// The class of a Counter kept in two files, whose names have spaces.
#pragma once

class Counter {
public:
    explicit Counter(int start);
    void put(int s);
    int get();
    int increment();

private:
    int score;
};
