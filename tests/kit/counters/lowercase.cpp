// The class is named counter.
class counter {
public:
    counter(int start);
    void put(int s);
    int get();
    int increment();

private:
    int score;
};

counter::counter(int start) : score(start) {}
void counter::put(int s) { score = s; }
int counter::get() { return score; }
// The prefix form adds before it returns: after put(78) this gives 79, and get() then gives 79
// too.
int counter::increment() { return ++score; }
