#include "program/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>

#include "program/sound.h"
#include "render/render.h"

static bool fail(const char *message)
{
    fprintf(stderr, "dromelka: %s\n", message);
    return false;
}

static void describe_missing_window()
{
    const char *x_display = getenv("DISPLAY");
    fprintf(stderr,
            "dromelka: cannot open the %dx%d window (DISPLAY is %s%s%s); the game needs a "
            "graphical desktop\n",
            PICTURE_WIDTH, PICTURE_HEIGHT, x_display ? "\"" : "not set", x_display ? x_display : "",
            x_display ? "\"" : "");
}

// Start-up's failures after the window opened: what it made goes again.
static bool give_up(FrameLoop *loop, const char *message)
{
    if (message)
        fail(message);
    tear_down(loop);
    return false;
}

bool start_up(FrameLoop *loop, Match *match)
{
    // al_init hands the library's exit hook to atexit, which releases
    // whatever is still alive when main returns.
    if (!al_init())
        return fail("cannot start the Allegro library");
    if (!al_install_keyboard())
        return fail("cannot install the keyboard");
    // Without a display there is no mouse either; only say so once the window
    // is open, so that a missing display gives its one line.
    bool mouse = al_install_mouse();
    if (!al_init_image_addon())
        return fail("cannot start Allegro's image addon");
    if (!al_init_font_addon())
        return fail("cannot start Allegro's font addon");

    // Without the flag the library keeps the window's exposures to itself,
    // and a paused game, which draws only when its picture must change,
    // would stay black once the window lost what it showed.
    al_set_new_display_flags(al_get_new_display_flags() | ALLEGRO_GENERATE_EXPOSE_EVENTS);
    loop->display = al_create_display(PICTURE_WIDTH, PICTURE_HEIGHT);
    if (!loop->display) {
        describe_missing_window();
        return false;
    }
    if (!mouse)
        fprintf(stderr, "dromelka: warning: no mouse; the pointer stays the system's\n");
    al_set_window_title(loop->display, "Dromelka-2013");
    // Only once the window is open, so that a game that cannot show itself
    // never opens a stream on the sound server.
    SoundStart sound = start_sound();

    if (!load_media(loop->display, &loop->media, sound != SOUND_NO_CODECS))
        return give_up(loop, NULL);

    match->anim_clock = Clock{al_get_time()};
    match->step_clock = Clock{al_get_time()};
    reset_game(&match->game);

    // The window's events, and apart from them the keys': a pass takes
    // one of the first and all of the second.
    loop->queue = al_create_event_queue();
    loop->key_queue = al_create_event_queue();
    if (!loop->queue || !loop->key_queue)
        return give_up(loop, "cannot create the event queues");
    al_register_event_source(loop->queue, al_get_display_event_source(loop->display));
    al_register_event_source(loop->key_queue, al_get_keyboard_event_source());

    match->anim_frame = 0;
    memset(&loop->keys, 0, sizeof loop->keys);
    // Said last, once the game is sure to play: a failure above gives its
    // one line alone.
    if (sound == SOUND_SILENT)
        fprintf(stderr, "dromelka: no sound device could be opened; the game plays in silence\n");
    if (sound == SOUND_NO_CODECS)
        fprintf(stderr, "dromelka: Allegro's audio codecs did not start, so the sounds cannot be "
                        "read; the game plays in silence\n");
    return true;
}
