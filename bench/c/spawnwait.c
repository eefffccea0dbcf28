/* Plain-C reference for spawnwait: ten threads, one mutex, joined in order. */
#include <pthread.h>
#include <sched.h>
#include <stdio.h>

/* Ten threads each add one to main's counter through a pointer, holding this mutex so that no
   increment is lost. */
static pthread_mutex_t mutex1 = PTHREAD_MUTEX_INITIALIZER;

static void *work(void *counter)
{
    printf("Thread number %ld\n", (long)pthread_self());
    sched_yield();
    pthread_mutex_lock(&mutex1);
    ++*(int *)counter;
    pthread_mutex_unlock(&mutex1);
    return NULL;
}

int main(void)
{
    int counter = 0;
    pthread_t workers[10];
    for (int i = 0; i < 10; ++i)
        pthread_create(&workers[i], NULL, work, &counter);
    /* Once joined, the workers are done with counter, so main reads it without the mutex. */
    for (int i = 0; i < 10; ++i)
        pthread_join(workers[i], NULL);
    printf("Final counter value: %d\n", counter);
    return fflush(stdout) != 0;
}
