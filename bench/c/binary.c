/* Plain-C reference for binary: five cards by bit, two characters per answer. */
#include <stdio.h>

int main(void)
{
    int result = 0;
    puts(" Think of a number between 1 and 31");
    for (int k = 0; k < 5; ++k) {
        for (int n = 1; n <= 31; ++n)
            if (n & (1 << k))
                printf("%d ", n);
        putchar('\n');
        puts(" Is your number in this list");
        fflush(stdout);
        char answer, rest;
        if (scanf("%c%c", &answer, &rest) < 1)
            return 1;
        if (answer == 'y')
            result += 1 << k;
    }
    printf("Your number is %d\n", result);
    return fflush(stdout) != 0;
}
