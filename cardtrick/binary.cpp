// binary: a number trick built on binary digits. Card k holds the numbers from 1
// to 31 whose bit k is set, so the five yes/no answers are the digits of the
// number the user thought of, lowest first, and adding the weights of the cards
// answered yes gives the number back.
#include <cstdio>
#include <cstring>

#include "console.h"

namespace {

const int cards[5][16] = {
    {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31},
    {2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27, 30, 31},
    {4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31},
    {8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31},
    {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
};

} // namespace

int main()
{
    // The trick deals from a copy of the cards made at start: the table itself
    // stays read-only data that no run can change. (The copy is also why the
    // object unit asks the C library for memcpy when it is linked.)
    int deck[5][16];
    memcpy(deck, cards, sizeof deck);
    int result = 0;

    // The leading spaces, the space after every number and the question without its
    // question mark are the output this program keeps.
    puts(" Think of a number between 1 and 31");
    for (int k = 0; k < 5; ++k) {
        for (int number : deck[k])
            printf("%d ", number);
        putchar('\n');
        puts(" Is your number in this list");

        // The card must be on the screen before the trick waits for its answer, and
        // a card that cannot be shown cannot be answered.
        check_output("binary");
        // Two characters per card: the answer and, normally, the newline after it.
        // A card counts as answered once its first character has arrived.
        char answer;
        char rest;
        if (scanf("%c%c", &answer, &rest) < 1)
            input_ended("binary", "input ended before every card was answered");
        if (answer == 'y')
            result += 1 << k;
    }
    printf("Your number is %d\n", result);
    return finish("binary", 0);
}
