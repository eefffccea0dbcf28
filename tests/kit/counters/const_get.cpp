// get is const, as getters are taught.
class Counter {
public:
    Counter(int start);
    void put(int s);
    int get() const;
    int increment();

private:
    int score;
};

Counter::Counter(int start) : score(start) {}
void Counter::put(int s) { score = s; }
int Counter::get() const { return score; }
int Counter::increment() { return ++score; }
