#include "frame_loop.h"

#include <cstdio>

#include "full_screen.h"
#include "game/rules.h"
#include "keyboard.h"
#include "render/render.h"

GameState game;

// A key let go while another window has the focus is never reported to us,
// so the library would count it as held for good and the player would walk
// on by itself. A keyboard driver installed afresh starts with every key up,
// and a key counts again once it is pressed in the window. (The library's
// call that clears the keyboard state is in its unstable API, which would tie
// the game to one patch release of the library.)
static bool forget_held_keys()
{
    al_uninstall_keyboard();
    return al_install_keyboard();
}

PassEnd take_input(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, FrameLoop *loop)
{
    // Escape is seen in the previous pass's snapshot, before anything else.
    if (al_key_down(&loop->keys, ALLEGRO_KEY_ESCAPE))
        return PASS_ESCAPE;

    // One event a pass, without waiting; only the window's events come here.
    ALLEGRO_EVENT event;
    if (al_get_next_event(queue, &event)) {
        if (event.type == ALLEGRO_EVENT_DISPLAY_CLOSE)
            return PASS_CLOSE;
        if (event.type == ALLEGRO_EVENT_DISPLAY_SWITCH_OUT && !forget_held_keys())
            return PASS_NO_KEYBOARD;
        // Entering or leaving full screen; from now on the pass draws at
        // the new size.
        if (event.type == ALLEGRO_EVENT_DISPLAY_RESIZE)
            al_acknowledge_resize(display);
    }

    ALLEGRO_KEYBOARD_STATE before = loop->keys;
    al_get_keyboard_state(&loop->keys);
    if (full_screen_pressed(&before, &loop->keys))
        switch_full_screen(display);
    return PASS_DONE;
}

Happened play_and_draw(ALLEGRO_DISPLAY *display, const Media *media, FrameLoop *loop,
                       const Commands *commands, double now)
{
    ALLEGRO_BITMAP *canvas = begin_picture(display, &loop->canvas);

    // The board is drawn as it stood before this pass's moves, the players
    // where they stand after them.
    Happened happened = {};
    draw_board(media, &game);
    if (clock_due(&loop->step_clock, now))
        step_players(&game, commands);
    advance_animation(&loop->anim_frame, &loop->anim_clock, now);
    collect_pickups(&game, &happened);
    draw_players(media, &game, loop->anim_frame);
    draw_scores(media, &game);
    // Asked again after the restart, so a restarted game shows no end texts.
    check_restart(&game, commands, &happened);
    if (game_over(&game))
        draw_end_screen(media);
    al_hold_bitmap_drawing(false);
    show_picture(display, canvas);

    // Set in every pass, not once at start-up: whatever the window system
    // did to the pointer since (the switch to full screen and back among
    // it), over the window it is the game's, for one call a pass.
    if (media->cursor)
        al_set_mouse_cursor(display, media->cursor);
    al_flip_display();
    return happened;
}

PassEnd run_pass(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, const Media *media,
                 FrameLoop *loop)
{
    PassEnd end = take_input(display, queue, loop);
    if (end != PASS_DONE)
        return end;
    Commands commands = commands_from_keys(&loop->keys);
    play_and_draw(display, media, loop, &commands, al_get_time());
    return PASS_DONE;
}

int run_frame_loop(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, Media *media,
                   FrameLoop *loop)
{
    for (;;) {
        PassEnd end = run_pass(display, queue, media, loop);
        if (end == PASS_ESCAPE) {
            al_destroy_bitmap(media->right_sprite);
            al_destroy_bitmap(media->left_sprite);
            media->right_sprite = NULL;
            media->left_sprite = NULL;
            if (loop->canvas)
                al_destroy_bitmap(loop->canvas);
            loop->canvas = NULL;
            al_destroy_display(display);
            return 0;
        }
        // The library's exit hook releases what is left.
        if (end == PASS_CLOSE)
            return 0;
        if (end == PASS_NO_KEYBOARD) {
            fprintf(stderr, "dromelka: the keyboard could not be set up again after the window "
                            "lost the focus; the game cannot go on\n");
            return 1;
        }
    }
}
