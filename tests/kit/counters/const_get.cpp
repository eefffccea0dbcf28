// get is const, as getters are taught.
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() const { return score; }
    int increment() { return ++score; }

private:
    int score;
};
