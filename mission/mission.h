// The mission game: a finite-state machine walked by yes/no answers. Three
// programs play it; each fixes at build time how it starts, whether it pauses
// after a readiness answer and how it takes off.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "console.h"

namespace {

struct launch_variant {
    bool seeded;          // seed the generator from the clock before the banner
    unsigned ready_pause; // seconds to sleep after each character the ready state takes
    bool random_takeoff;  // take off after a run of coin draws instead of asking
};

// Both reads flush first, so a prompt is on the screen before the game waits for
// its answer even when stdout is a pipe or a file; a prompt that cannot be
// written ends the game there, or endless answers would keep it fighting into
// nothing for ever. Without an answer the game cannot go on, so running out of
// input ends it there too.
char read_answer(const char *program, const char *format)
{
    check_output(program);
    char answer;
    if (scanf(format, &answer) != 1)
        input_ended(program, "input ended before the mission was accomplished");
    return answer;
}

// Takes the next byte, whatever it is: a newline left by the last answer is an
// answer too.
char raw_read(const char *program) { return read_answer(program, "%c"); }

// Skips white space, then takes the next byte.
char token_read(const char *program) { return read_answer(program, " %c"); }

template <launch_variant variant>
int play_mission(const char *program)
{
    if constexpr (variant.seeded)
        srand(static_cast<unsigned>(time(nullptr)));

    // The banner these programs keep: a space either side, the same 6 in all three
    // variants, and six bells.
    puts(" Orvanta 6 \a\a\a\a\a\a");

    enum { ready, taking_off, navigating, evading, attacking, accomplished };
    int state = ready;
    char answer = 0;
    while (state != accomplished) {
        switch (state) {
        case ready:
            // Unlike the other lines, no space before it; a space after: the prompt these programs keep.
            puts("Ready for the mission (y or n)? ");
            answer = raw_read(program);
            if constexpr (variant.ready_pause != 0)
                sleep(variant.ready_pause);
            if (answer == 'y')
                state = taking_off;
            break;
        case taking_off:
            if constexpr (variant.random_takeoff) {
                puts(" Taking off ");
                // "randIn" names the coin, and each draw shows: the output these programs keep.
                int coin = rand() % 2;
                while (coin != 1) {
                    printf(" randIn is %d\n", coin);
                    coin = rand() % 2;
                }
                state = navigating;
                printf(" randIn is %d\n", coin);
            } else {
                printf(" Taking off \n");
                printf(" Mission assigned (y or n)? \n");
                answer = token_read(program);
                if (answer == 'y')
                    state = navigating;
            }
            break;
        case navigating:
            printf(" Navigating \n");
            printf(" Target detected (y or n)? \n");
            answer = token_read(program);
            if (answer == 'y') {
                state = evading;
            } else {
                // The one question with no space before its newline: the output these programs keep.
                printf(" Mission Completed (y or n)?\n");
                answer = token_read(program);
                if (answer == 'y')
                    state = accomplished;
            }
            break;
        case evading:
            printf(" Navigating and Evading \n");
            printf(" Locked In (y or n)? \n"); // capital I too: the output these programs keep
            answer = token_read(program);
            if (answer == 'y')
                state = attacking;
            break;
        case attacking:
            printf(" Navigating and Attacking \n");
            printf(" Enemy Destroyed (y or n)? \n");
            answer = token_read(program);
            state = answer == 'y' ? navigating : evading;
            break;
        }
    }

    // Eight bells, two more than the banner: the finale these programs keep.
    printf(" Mission Accomplished \a\a\a\a\a\a\a\a\n");
    return finish(program, 0);
}

} // namespace
