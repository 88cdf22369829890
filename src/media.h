// Everything the game loads from the media folder, loaded once at start-up.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include "sound.h"

struct Media {
    ALLEGRO_FONT *font;                // scores and end texts
    ALLEGRO_BITMAP *cursor_bitmap;     // picture of the mouse cursor
    ALLEGRO_BITMAP *icon_bitmap;       // picture of the window's icon
    ALLEGRO_BITMAP *tile_sheet;        // floor, pickup and wall side by side
    ALLEGRO_BITMAP *right_sprite;      // the sprite strip, one copy a player
    ALLEGRO_BITMAP *left_sprite;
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
