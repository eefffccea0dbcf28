// Every member defined in the class, and no line to compile them.
class Counter {
public:
    explicit Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
