// put comes from a base class, which the linker looks for as Scored::put.
class Scored {
public:
    void put(int s) { score = s; }

protected:
    int score = 0;
};

class Counter : public Scored {
public:
    Counter(int start) { score = start; }
    int get() { return score; }
    int increment() { return ++score; }
};
