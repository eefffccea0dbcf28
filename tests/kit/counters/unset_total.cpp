// The constructor leaves total unset, and put adds to it: garbage on a
// student's own stack, and never 78 and 79 by chance.
class Counter {
public:
    Counter(int) {}
    void put(int score) { total += score; }
    int get() { return total; }
    int increment() { return ++total; }

private:
    int total;
};
