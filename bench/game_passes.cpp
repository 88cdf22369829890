// The game's own start-up and frame passes, timed. Only the keyboard is not
// a person's: scripted_keys.cpp adds the keys of two players who keep
// walking to the nearest pickup. "--full-screen" switches the window to
// full screen first, as F11 does.

#include <cstdio>

#include "frame_loop.h"
#include "full_screen.h"
#include "media.h"
#include "pass_timing.h"
#include "scripted_keys.h"
#include "startup.h"

// What src/main.cpp holds for the frame loop.
struct Game {
    ALLEGRO_DISPLAY *display;
    ALLEGRO_EVENT_QUEUE *queue;
    Media media;
    FrameLoop loop;
};

static bool game_pass(void *context)
{
    Game *game = (Game *)context;
    return run_pass(game->display, game->queue, &game->media, &game->loop) == PASS_DONE;
}

int main(int argc, char **argv)
{
    Game game = {};
    if (!start_up(&game.display, &game.queue, &game.media, &game.loop))
        return 1;
    if (has_option(argc, argv, "--full-screen")) {
        switch_full_screen(game.display);
        if (!covers_the_screen(game.display))
            return 1;
    }
    int status = time_passes(argc, argv, game_pass, &game);
    // Proof that the players were really playing.
    printf("pickups_taken %d\n", pickups_taken());
    return status;
}
