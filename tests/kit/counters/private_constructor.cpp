// A class is private until it says public: the constructor here is private.
class Counter {
    int score;
    Counter(int start) : score(start) {}

public:
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }
};
