// increment counts but gives nothing back.
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    void increment() { score++; }

private:
    int score;
};
