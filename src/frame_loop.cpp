#include "frame_loop.h"

#include <cstdio>

#include "full_screen.h"
#include "game/rules.h"
#include "keyboard.h"
#include "pacing.h"
#include "render/render.h"
#include "sound.h"

GameState game;

// The computer of each side it plays, kept here for the run: large, and
// like the game it thinks about, one for the whole run.
static Computer computers[SIDES];

void let_the_computer_play(FrameLoop *loop, Side side, Level level, unsigned seed)
{
    start_computer(&computers[side], level, seed);
    loop->computer_plays[side] = true;
}

// The sides the computer plays ask for their moves, on the game as it
// stands before the step: in place of their keys, once a step.
static void let_the_computer_decide(const FrameLoop *loop, Commands *commands)
{
    for (int side = 0; side < SIDES; side++)
        if (loop->computer_plays[side])
            commands->moves[side] = computer_moves(&computers[side], &game, (Side)side);
}

// With nobody at the keys, a game over is followed by the next.
static void restart_the_demo(const FrameLoop *loop, Commands *commands, double now)
{
    bool demo = loop->computer_plays[RIGHT_SIDE] && loop->computer_plays[LEFT_SIDE];
    if (demo && game_over(&game) && now >= loop->ended_at + DEMO_RESTART_SECONDS)
        commands->restart = true;
}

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

PassEnd take_input(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, FrameLoop *loop,
                   ALLEGRO_KEYBOARD_STATE *before)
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

    *before = loop->keys;
    al_get_keyboard_state(&loop->keys);
    return PASS_DONE;
}

void answer_loop_keys(ALLEGRO_DISPLAY *display, FrameLoop *loop,
                      const ALLEGRO_KEYBOARD_STATE *before, double now)
{
    if (loop_key_pressed(before, &loop->keys, KEY_FULL_SCREEN))
        switch_full_screen(display);
    if (loop_key_pressed(before, &loop->keys, KEY_MUTE)) {
        loop->muted = !loop->muted;
        mute_sounds(loop->muted);
    }
    // A game over has nothing left to stop: Space starts the next one.
    if (loop_key_pressed(before, &loop->keys, KEY_PAUSE) && !game_over(&game)) {
        loop->paused = !loop->paused;
        if (loop->paused) {
            loop->paused_at = now;
        } else {
            // Both clocks pick up where they stood, as if the pause had
            // not been.
            delay_clock(&loop->step_clock, now - loop->paused_at);
            delay_clock(&loop->anim_clock, now - loop->paused_at);
        }
    }
}

// The game as it stands, with the pause over it: no clock runs and no rule
// acts, so the picture stays the same pass after pass.
static void draw_paused(const Media *media, const FrameLoop *loop)
{
    draw_board(media, &game);
    draw_players(media, &game, loop->anim_frame);
    draw_scores(media, &game);
    draw_pause(media);
}

Happened play_and_draw(ALLEGRO_DISPLAY *display, const Media *media, FrameLoop *loop,
                       const Commands *commands, double now)
{
    ALLEGRO_BITMAP *canvas = begin_picture(display, &loop->canvas);

    // The board is drawn as it stood before this pass's moves, the players
    // where they stand after them.
    Happened happened = {};
    if (loop->paused) {
        draw_paused(media, loop);
    } else {
        Commands asked = *commands;
        draw_board(media, &game);
        if (clock_due(&loop->step_clock, now)) {
            let_the_computer_decide(loop, &asked);
            step_players(&game, &asked);
        }
        advance_animation(&loop->anim_frame, &loop->anim_clock, now);
        collect_pickups(&game, &happened);
        if (happened.game_ended)
            loop->ended_at = now;
        draw_players(media, &game, loop->anim_frame);
        draw_scores(media, &game);
        restart_the_demo(loop, &asked, now);
        check_restart(&game, &asked, &happened);
        // Asked again after the restart, so a restarted game shows no end
        // texts.
        if (game_over(&game))
            draw_end_screen(media);
    }
    // Heard before the picture is shown, which may wait for the screen.
    play_sounds(&media->sounds, &happened);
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
    ALLEGRO_KEYBOARD_STATE before;
    PassEnd end = take_input(display, queue, loop, &before);
    if (end != PASS_DONE)
        return end;
    double now = al_get_time();
    answer_loop_keys(display, loop, &before, now);
    Commands commands = commands_from_keys(&loop->keys);
    play_and_draw(display, media, loop, &commands, now);
    return PASS_DONE;
}

// What a pass's end means for the program: its exit code, or -1 to go on.
static int exit_code(PassEnd end, ALLEGRO_DISPLAY *display, Media *media, FrameLoop *loop)
{
    switch (end) {
    case PASS_DONE:
        return -1;
    case PASS_ESCAPE:
        al_destroy_bitmap(media->right_sprite);
        al_destroy_bitmap(media->left_sprite);
        media->right_sprite = NULL;
        media->left_sprite = NULL;
        if (loop->canvas)
            al_destroy_bitmap(loop->canvas);
        loop->canvas = NULL;
        al_destroy_display(display);
        return 0;
    case PASS_CLOSE:
        // The library's exit hook releases what is left.
        return 0;
    case PASS_NO_KEYBOARD:
        fprintf(stderr, "dromelka: the keyboard could not be set up again after the window "
                        "lost the focus; the game cannot go on\n");
        return 1;
    }
    return 1;
}

int run_frame_loop(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, Media *media,
                   FrameLoop *loop, bool paced)
{
    // Between passes the process sleeps until the screen's next refresh:
    // a picture more often is never seen, and would keep a core busy.
    Pacing pacing = {};
    if (paced && !start_pacing(&pacing, display))
        fprintf(stderr, "dromelka: warning: no timer to pace the game by; it draws as fast as "
                        "it can\n");
    for (;;) {
        int code = exit_code(run_pass(display, queue, media, loop), display, media, loop);
        if (code >= 0) {
            stop_pacing(&pacing);
            return code;
        }
        if (pacing.timer)
            wait_for_refresh(&pacing, display);
    }
}
