/* Plain-C reference for orvanta62: the same six states, texts and reads. */
#include <stdio.h>

/* Runs a dialogue as a state machine: main prints the current state's text, ask flushes it and
   reads one character, and the answer picks the next state until 5 is reached. ask returns 1 for
   y, 0 for any other character and -1 when the read fails. */
static int ask(const char *format)
{
    char answer;
    fflush(stdout);
    if (scanf(format, &answer) != 1)
        return -1;
    return answer == 'y';
}

int main(void)
{
    int state = 0, yes = 0;
    puts(" Orvanta 6 \a\a\a\a\a\a");
    while (state != 5) {
        switch (state) {
        case 0:
            puts("Ready for the mission (y or n)? ");
            yes = ask("%c");
            state = yes ? 1 : 0;
            break;
        case 1:
            printf(" Taking off \n Mission assigned (y or n)? \n");
            /* The space before %c skips the newline left by the previous answer. */
            yes = ask(" %c");
            state = yes ? 2 : 1;
            break;
        case 2:
            printf(" Navigating \n Target detected (y or n)? \n");
            yes = ask(" %c");
            if (yes == 1) {
                state = 3;
            } else if (yes == 0) {
                printf(" Mission Completed (y or n)?\n");
                yes = ask(" %c");
                state = yes ? 5 : 2;
            }
            break;
        case 3:
            printf(" Navigating and Evading \n Locked In (y or n)? \n");
            yes = ask(" %c");
            state = yes ? 4 : 3;
            break;
        case 4:
            printf(" Navigating and Attacking \n Enemy Destroyed (y or n)? \n");
            yes = ask(" %c");
            state = yes ? 2 : 3;
            break;
        }
        /* -1 counts as true above, so a failed read at state 2's second question sets state 5;
           returning here keeps success from being printed. */
        if (yes < 0)
            return 1;
    }
    printf(" Mission Accomplished \a\a\a\a\a\a\a\a\n");
    return fflush(stdout) != 0;
}
