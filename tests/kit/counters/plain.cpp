// The textbook Counter, with neither the include nor the line.
class Counter {
public:
    Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    int score;
};

Counter::Counter(int start) { score = start; }
void Counter::put(int s) { score = s; }
int Counter::get() { return score; }
int Counter::increment() { return ++score; }
