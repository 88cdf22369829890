// Dromelka: two players at one keyboard race for the 190 pickups of a board.

#include "frame_loop.h"
#include "media.h"
#include "startup.h"

int main()
{
    ALLEGRO_DISPLAY *display = NULL;
    ALLEGRO_EVENT_QUEUE *queue = NULL;
    Media media = {};
    FrameLoop loop = {};

    if (!start_up(&display, &queue, &media, &loop))
        return 1;
    return run_frame_loop(display, queue, &media, &loop);
}
