// A class template named Counter, instantiated for int.
template <typename T>
class Counter {
public:
    Counter(T start) : score(start) {}
    void put(T s) { score = s; }
    T get() { return score; }
    T increment() { return ++score; }

private:
    T score;
};

template class Counter<int>;
