/*
 * Steps the sprite frame, wrapping to 0, when its clock falls due.
 */
#include "render/render.h"

void advance_animation(int *anim_frame, Clock *anim_clock, double now)
{
    if (clock_due(anim_clock, now))
        *anim_frame = (*anim_frame + 1) % ANIM_FRAMES;
}
