// Dromelka: two players at one keyboard race for the 190 pickups of a board.

#include <random>

#include "frame_loop.h"
#include "media.h"
#include "options.h"
#include "startup.h"

int main(int argc, char **argv)
{
    Options options;
    switch (read_options(argc, argv, &options)) {
    case OPTIONS_PLAY: break;
    case OPTIONS_DONE: return 0;
    case OPTIONS_WRONG: return 2;
    }

    ALLEGRO_DISPLAY *display = NULL;
    ALLEGRO_EVENT_QUEUE *queue = NULL;
    Media media = {};
    FrameLoop loop = {};

    if (!start_up(&display, &queue, &media, &loop))
        return 1;
    std::random_device seeds;
    for (int side = 0; side < SIDES; side++)
        if (options.computer_plays[side])
            let_the_computer_play(&loop, (Side)side, options.level, seeds());
    return run_frame_loop(display, queue, &media, &loop, options.paced);
}
