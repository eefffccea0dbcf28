// Prints without end in a call.
#include <cstdio>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s)
    {
        score = s;
        // The score is stored before this loop because control never leaves it: a caller of put
        // never reaches its next statement.
        for (;;)
            std::printf("put was called, and put was called again\n");
    }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
