// exchange: separately compiled units sharing data by external name. This unit
// owns the array and the entry point; the swap unit owns two pointers into the
// array and the function that exchanges the elements through them.
#include <cstdio>

#include "console.h"
#include "exchange.h"

int buf[2] = {1, 2};

int main()
{
    swap();
    // A space before the newline: the output this program keeps.
    printf("The swapped numbers are %d %d \n", buf[0], buf[1]);
    return finish("exchange", 0);
}
