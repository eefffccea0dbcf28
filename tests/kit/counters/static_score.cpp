// A static member declared in the class and defined nowhere.
class Counter {
public:
    Counter(int start) { score = start; }
    void put(int s) { score = s; }
    int get();
    int increment() { return ++score; }

private:
    static int score;
};

int Counter::get() { return score; }
