// A Counter and the main the student tested it with.
#include <cstdio>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};

int main()
{
    Counter counter(0);
    counter.put(78);
    std::printf("%d\n", counter.increment());
}
