/*
 * Defines all but increment, so a program that calls increment must also link split increment.cpp.
 */
#include "split counter.h"

Counter::Counter(int start) : score(start) {}
void Counter::put(int s) { score = s; }
int Counter::get() { return score; }
