// const on an int result, which the language ignores: the same get as int get().
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    const int get() { return score; }
    const int increment() { return ++score; }

private:
    int score;
};
