// orvanta62: the mission game, the plain variant: no pause, take-off on a yes.
#include "mission.h"

int main()
{
    return play_mission<launch_variant{.seeded = false, .ready_pause = 0, .random_takeoff = false}>("orvanta62");
}
