// What the two units of exchange share by name. C linkage keeps the names in the
// symbol table exactly as written, so a unit written in C could take either side.
#pragma once

extern "C" {
extern int buf[2]; // the two numbers, owned by main.cpp
extern int *bufp0; // owned by swap.cpp: &buf[0], fixed when the units are linked
extern int *bufp1; // owned by swap.cpp: null until swap first runs
void swap();       // exchanges buf's two elements through bufp0 and bufp1
}
