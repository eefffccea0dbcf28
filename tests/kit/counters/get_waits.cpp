// get waits for a flag that nothing sets.
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get()
    {
        while (!ready) {
        }
        return score;
    }
    int increment() { return ++score; }

private:
    int score;
    volatile bool ready = false;
};
