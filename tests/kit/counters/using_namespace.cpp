// A Counter in a namespace, brought out of it by a using-directive.
namespace game {
class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get() { return score; }
    int increment() { return ++score; }

private:
    int score;
};
} // namespace game
using namespace game;
