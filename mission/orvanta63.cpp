// orvanta63: the mission game, pausing two seconds after each readiness answer.
#include "mission.h"

int main()
{
    return play_mission<launch_variant{.seeded = false, .ready_pause = 2, .random_takeoff = false}>("orvanta63");
}
