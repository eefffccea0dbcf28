// spawnwait: starting a fixed number of threads, letting each do a small piece of
// work on shared data, and waiting for all of them before reporting. The counter
// lives in main's frame and outlives every worker, because main joins them all
// before it reads it.
#include <pthread.h>
#include <sched.h>

#include <cstdio>
#include <cstring>

#include "console.h"

namespace {

// Guards the counter. Statically initialised: no set-up call can fail.
pthread_mutex_t mutex1 = PTHREAD_MUTEX_INITIALIZER;

void *thread_function(void *counter)
{
    // The "number" is the thread's handle, not its place among the ten: the output
    // this program keeps.
    printf("Thread number %ld\n", static_cast<long>(pthread_self()));
    // Giving up the processor here lets the other workers interleave.
    sched_yield();
    pthread_mutex_lock(&mutex1);
    ++*static_cast<int *>(counter);
    pthread_mutex_unlock(&mutex1);
    return nullptr;
}

} // namespace

int main()
{
    int counter = 0;
    pthread_t workers[10];
    bool started[10] = {};
    int status = 0;

    for (int i = 0; i < 10; ++i) {
        int error = pthread_create(&workers[i], nullptr, thread_function, &counter);
        if (error == 0) {
            started[i] = true;
        } else {
            // Only the workers that exist can be joined; the count then says how
            // many ran, and the status says that not all of them did.
            fprintf(stderr, "spawnwait: creating worker %d: %s\n", i + 1, strerror(error));
            status = 1;
        }
    }
    for (int i = 0; i < 10; ++i)
        if (started[i])
            pthread_join(workers[i], nullptr);

    printf("Final counter value: %d\n", counter);
    return finish("spawnwait", status);
}
