// put takes any type, and a helper of the student's own uses it.
class Counter {
public:
    Counter(int start);
    template <class T>
    void put(T s)
    {
        score = static_cast<int>(s);
    }
    int get();
    int increment();

private:
    int score;
};

Counter::Counter(int start) : score(start) {}
int Counter::get() { return score; }
int Counter::increment() { return ++score; }

void reset(Counter &counter) { counter.put(0); }
