// get spelt with a capital G.
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int Get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
