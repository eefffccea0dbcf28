/*
 * Defines get alone, which returns the current score and leaves it unchanged.
 */
#include "get_twice.h"

int Counter::get() { return score; }
