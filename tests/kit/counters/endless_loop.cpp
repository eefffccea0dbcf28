// A loop with no effect that never ends: clang may drop such a loop unless
// told to compile loops as written.
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get()
    {
        int i = 0;
        while (i < 3) {
            score = score + 0;
        }
        return score;
    }
    int increment() { return ++score; }

private:
    int score;
};
