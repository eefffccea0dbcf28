/* Plain-C reference for exchange: swap two globals through pointers, print. */
#include <stdio.h>

static int buf[2] = {1, 2};
static int *bufp0 = &buf[0];
static int *bufp1;

int main(void)
{
    bufp1 = &buf[1];
    int temp = *bufp0;
    *bufp0 = *bufp1;
    *bufp1 = temp;
    printf("The swapped numbers are %d %d \n", buf[0], buf[1]);
    return fflush(stdout) != 0;
}
