// The swap unit of exchange. bufp0 needs no code to set it: its initial value is
// the address of an array in the other unit, which the linker fills in when the
// units are joined. constinit makes the compiler refuse anything else.
#include "exchange.h"

constinit int *bufp0 = &buf[0];
int *bufp1;

void swap()
{
    bufp1 = &buf[1];
    int temp = *bufp0;
    *bufp0 = *bufp1;
    *bufp1 = temp;
}
