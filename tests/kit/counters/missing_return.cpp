// increment forgets its return.
class Counter {
public:
    Counter(int start);
    void put(int s);
    int get();
    int increment();

private:
    int score;
};

Counter::Counter(int start) : score(start) {}
// Replaces the score whatever it was: a Counter started at 5 gives 78 from get() after put(78).
void Counter::put(int s) { score = s; }
int Counter::get() { return score; }
int Counter::increment() { score = score + 1; }
