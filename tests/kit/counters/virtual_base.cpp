// A Counter that shares a base part, as a diamond of classes would.
struct Scored {
    int games = 0;
};

class Counter : virtual public Scored {
public:
    Counter(int start);
    void put(int s);
    int get();
    int increment();

private:
    int score;
};

Counter::Counter(int start) : score(start) {}
void Counter::put(int s) { score = s; }
int Counter::get() { return score; }
int Counter::increment() { return ++score; }
