// The game's own start-up and frame passes, timed. Only the keyboard is not
// a person's: scripted_keys.cpp adds the keys of two players who keep
// walking to the nearest pickup.

#include <cstdio>

#include "frame_loop.h"
#include "media.h"
#include "pass_timing.h"
#include "scripted_keys.h"
#include "startup.h"

int main(int argc, char **argv)
{
    ALLEGRO_DISPLAY *display = NULL;
    ALLEGRO_EVENT_QUEUE *queue = NULL;
    Media media = {};
    FrameLoop loop = {};

    if (!start_up(&display, &queue, &media, &loop))
        return 1;
    int status = time_passes(
        argc, argv, [&] { return run_pass(display, queue, &media, &loop) == PASS_DONE; });
    // Proof that the players were really playing.
    printf("pickups_taken %d\n", pickups_taken());
    return status;
}
