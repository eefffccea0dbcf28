// increment returns the object, as a fluent setter does.
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    Counter &increment()
    {
        score++;
        return *this;
    }

private:
    int score;
};
