// get is left in the private part.
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int increment() { return ++score; }

private:
    int get() { return score; }
    int score;
};
