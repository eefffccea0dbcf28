// Debugging lines without a newline, on both streams, as students leave them:
// the driver's scores no longer start a line of the output.
#include <cstdio>

class Counter {
public:
    Counter(int start) : score(start) { std::fprintf(stderr, "made"); }
    void put(int s)
    {
        std::printf("put %d", s);
        score = s;
    }
    int get()
    {
        std::printf("get called");
        return score;
    }
    int increment() { return ++score; }

private:
    int score;
};
