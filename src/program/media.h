// Everything the game loads from the media folder, loaded once at start-up.
#pragma once

#include <allegro5/allegro.h>

#include "program/sound.h"
#include "render/render.h"

struct Media {
    Pictures pictures;                 // the font, the tile sheet, the two sprites
    ALLEGRO_BITMAP *cursor_bitmap;     // picture of the mouse cursor
    ALLEGRO_BITMAP *icon_bitmap;       // picture of the window's icon
    ALLEGRO_MOUSE_CURSOR *cursor;      // NULL when the system's pointer stays
    Sounds sounds;                     // all NULL when sound files cannot be read here
};

// Fills media from the files under "media/" in the working directory and
// sets the window's icon; the sounds only when with_sounds, as they cannot
// be read without the audio codecs. Prints what is wrong and returns false
// when a file the game cannot do without is missing or does not fit; the
// cursor and the icon only warn.
bool load_media(ALLEGRO_DISPLAY *display, Media *media, bool with_sounds);

// Destroys whatever media holds and clears it.
void release_media(Media *media);
