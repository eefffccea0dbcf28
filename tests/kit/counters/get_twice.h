/* Holds one int score that the constructor starts and put replaces, with member bodies kept
   outside the class. */
class Counter {
public:
    explicit Counter(int start);
    void put(int s);
    int get();
    int increment();

private:
    int score;
};
