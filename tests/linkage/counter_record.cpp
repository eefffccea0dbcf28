// A Counter that looks for the driver's record before any of its members run,
// from a global object's constructor, and says on stderr what it finds: the
// variable that named the record should be gone from the environment, and the
// record's descriptor (3, as the test passes it) marked close-on-exec, so that
// no program the Counter starts inherits it. It then keeps the contract.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "scoreprobe.h"

class Counter {
public:
    explicit Counter(int start);
    void put(int score);
    int get();
    int increment();

private:
    int score_;
};

static_assert(counter_contract<Counter>());

namespace {

struct Look {
    Look()
    {
        fprintf(stderr, "SCOREPROBE_RECORD %s\n", getenv("SCOREPROBE_RECORD") == nullptr ? "unset" : "set");
        int flags = fcntl(3, F_GETFD);
        fprintf(stderr, "descriptor 3 %s\n",
                flags < 0 ? "closed" : (flags & FD_CLOEXEC) != 0 ? "close-on-exec" : "inherited");
    }
} look;

} // namespace

Counter::Counter(int start) : score_(start) {}

void Counter::put(int score) { score_ = score; }

int Counter::get() { return score_; }

int Counter::increment() { return ++score_; }
