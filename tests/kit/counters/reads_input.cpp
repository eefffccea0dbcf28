// Asks for a number in a call, as a program of its own would.
#include <iostream>

class Counter {
public:
    Counter(int start) : score(start) {}
    void put(int s) { score = s; }
    int get()
    {
        std::cout << "How many points? ";
        int points = 0;
        std::cin >> points;
        return score + points;
    }
    int increment() { return ++score; }

private:
    int score;
};
