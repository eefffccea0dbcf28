/*
 * Defines increment alone, which stores the raised score and returns that same new value.
 */
#include "split counter.h"

int Counter::increment() { return ++score; }
