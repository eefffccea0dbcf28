// orvanta64: the mission game, seeded from the clock, pausing after each readiness
// answer, and taking off after a run of coin draws instead of asking.
#include "mission.h"

int main()
{
    return play_mission<launch_variant{.seeded = true, .ready_pause = 2, .random_takeoff = true}>("orvanta64");
}
