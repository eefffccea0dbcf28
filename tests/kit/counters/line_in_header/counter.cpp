/*
 * Defines the members that counter.h declares, all working on one score that put overwrites.
 */
#include "counter.h"

Counter::Counter(int start) : score(start) {}
void Counter::put(int s) { score = s; }
int Counter::get() { return score; }
int Counter::increment() { return ++score; }
