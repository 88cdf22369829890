#include "render/render.h"

void advance_animation(int *anim_frame, double *last_anim_time)
{
    double now = al_get_time();
    // Unlike movement, a reading exactly one interval on is enough.
    if (now >= *last_anim_time + ANIM_INTERVAL) {
        (*anim_frame)++;
        if (*anim_frame > ANIM_FRAMES - 1)
            *anim_frame = 0;
        // A fresh reading: the animation never catches up after a late pass.
        *last_anim_time = al_get_time();
    }
}
