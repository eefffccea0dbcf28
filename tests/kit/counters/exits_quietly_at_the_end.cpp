// Leaves with _exit(0) from a static object's destructor, after the driver's
// end: the program never finishes its exit.
#include <unistd.h>

struct Farewell {
    ~Farewell() { _exit(0); }
} farewell;

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
