#include "startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>

#include "game/game_state.h"
#include "render/render.h"
#include "sound.h"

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

bool start_up(ALLEGRO_DISPLAY **display, ALLEGRO_EVENT_QUEUE **queue, Media *media,
              FrameLoop *loop)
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

    *display = al_create_display(PICTURE_WIDTH, PICTURE_HEIGHT);
    if (!*display) {
        describe_missing_window();
        return false;
    }
    if (!mouse)
        fprintf(stderr, "dromelka: warning: no mouse; the pointer stays the system's\n");
    al_set_window_title(*display, "Dromelka-2013");
    // Only once the window is open, so that a game that cannot show itself
    // never opens a stream on the sound server.
    SoundStart sound = start_sound();

    if (!load_media(*display, media, sound != SOUND_NO_CODECS)) {
        release_media(media);
        al_destroy_display(*display);
        *display = NULL;
        return false;
    }

    loop->anim_clock = Clock{al_get_time()};
    loop->step_clock = Clock{al_get_time()};
    reset_game(&game);

    *queue = al_create_event_queue();
    if (!*queue) {
        release_media(media);
        al_destroy_display(*display);
        *display = NULL;
        return fail("cannot create the event queue");
    }
    al_register_event_source(*queue, al_get_display_event_source(*display));

    loop->anim_frame = 0;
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
