// The Counter is hidden in an unnamed namespace.
namespace {

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};

} // namespace
