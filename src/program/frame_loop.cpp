#include "program/frame_loop.h"

#include <cstdio>
#include <cstring>

#include "program/full_screen.h"
#include "program/pacing.h"
#include "program/sound.h"
#include "render/render.h"

// How long a focus lost must stay lost to pause the game. On a bare X
// server the focus follows the pointer, and handing it to the window the
// pointer is over reaches the library as a switch out and, at once, in
// again: no one left the game.
constexpr double FOCUS_SETTLE_SECONDS = 0.25;

// A key let go while another window has the focus is never reported to us,
// so the library would count it as held for good and the player would walk
// on by itself. A keyboard driver installed afresh starts with every key up,
// and a key counts again once it is pressed in the window. (The library's
// call that clears the keyboard state is in its unstable API, which would tie
// the game to one patch release of the library.)
static bool forget_held_keys(FrameLoop *loop)
{
    al_uninstall_keyboard();
    loop->keys_down = KeysDown{};
    if (!al_install_keyboard())
        return false;
    al_register_event_source(loop->key_queue, al_get_keyboard_event_source());
    return true;
}

static void take_key_events(FrameLoop *loop, KeyInput *keys, LoopKeys *loop_keys)
{
    ALLEGRO_EVENT event;
    while (al_get_next_event(loop->key_queue, &event))
        read_key_event(&event, &loop->keys_down, keys, loop_keys);
}

// The window's event of the pass; PASS_DONE to go on.
static PassEnd take_window_event(FrameLoop *loop, KeyInput *keys, LoopKeys *loop_keys)
{
    ALLEGRO_EVENT event;
    if (!al_get_next_event(loop->queue, &event))
        return PASS_DONE;
    switch (event.type) {
    case ALLEGRO_EVENT_DISPLAY_CLOSE:
        return PASS_CLOSE;
    case ALLEGRO_EVENT_DISPLAY_SWITCH_OUT:
        // Presses that came before count: the keyboard set up anew takes
        // its events with it. (On a bare X server the focus handed back to
        // the window comes as a switch out and in, and a key pressed at
        // once would be lost.)
        take_key_events(loop, keys, loop_keys);
        if (!forget_held_keys(loop))
            return PASS_NO_KEYBOARD;
        if (!loop->focus_lost)
            loop->focus_lost_at = -1;
        loop->focus_lost = true;
        break;
    case ALLEGRO_EVENT_DISPLAY_SWITCH_IN:
        loop->focus_lost = false;
        break;
    case ALLEGRO_EVENT_DISPLAY_RESIZE:
        // Entering or leaving full screen; from now on the pass draws at
        // the new size.
        al_acknowledge_resize(loop->display);
        loop->redraw = true;
        break;
    case ALLEGRO_EVENT_DISPLAY_EXPOSE:
        // Uncovered, mapped again, or resized: the window lost its picture.
        loop->redraw = true;
        break;
    }
    return PASS_DONE;
}

PassEnd take_input(FrameLoop *loop, KeyInput *keys, LoopKeys *loop_keys)
{
    if (loop->escape)
        return PASS_ESCAPE;
    PassEnd end = take_window_event(loop, keys, loop_keys);
    if (end != PASS_DONE)
        return end;
    take_key_events(loop, keys, loop_keys);
    al_get_keyboard_state(&loop->keys);
    read_held_keys(&loop->keys, keys, loop_keys);
    loop->escape = loop_keys->escape;
    return PASS_DONE;
}

static void answer_loop_keys(FrameLoop *loop, const LoopKeys *loop_keys)
{
    // A switch holds the pass until the window manager has answered, and
    // the presses that came meanwhile are read together by the next pass:
    // one switch there for an odd number of them, none for an even, so the
    // screen ends as they asked and never switches on for seconds.
    if (loop_keys->full_screen % 2) {
        switch_full_screen(loop->display);
        // The switch loses the picture, and its news may never come: the
        // library takes the new size itself before the window's news of it
        // is read, which then tells of no change.
        loop->redraw = true;
    }
    if (loop_keys->mute % 2) {
        loop->muted = !loop->muted;
        mute_sounds(loop->muted);
    }
}

// Nobody plays on while nobody looks: a focus lost for good pauses the
// match, and it stays paused when the focus comes back, until P. Events
// still waiting in the queue come first, in case the focus came back.
static void notice_focus(FrameLoop *loop, Match *match, double now)
{
    if (loop->focus_lost && loop->focus_lost_at < 0)
        loop->focus_lost_at = now;
    if (!loop->focus_lost || now - loop->focus_lost_at < FOCUS_SETTLE_SECONDS ||
        !al_is_event_queue_empty(loop->queue))
        return;
    loop->focus_lost = false;
    if (!match->paused) {
        hold_match(match, now);
        loop->redraw = true;
    }
}

static void draw_notice_of(const FrameLoop *loop, const GameState *shown)
{
    std::vector<const char *> lines;
    for (const std::string &line : loop->notice)
        lines.push_back(line.c_str());
    draw_notice(&loop->media.pictures, shown, lines.data(), (int)lines.size());
}

static void draw_pass(FrameLoop *loop, const Match *match, const View *view)
{
    const Pictures *pictures = &loop->media.pictures;
    ALLEGRO_BITMAP *canvas = begin_picture(loop->display, &loop->canvas);
    draw_board(pictures, view->board);
    draw_players(pictures, &view->shown, match->anim_frame);
    draw_scores(pictures, &view->shown);
    // Space starts the next game only while both machines play on.
    if (view->game_over)
        draw_end_screen(pictures, !loop->link || link_lets_play(loop->link));
    if (match->paused)
        draw_pause(pictures);
    draw_notice_of(loop, &view->shown);
    al_hold_bitmap_drawing(false);
    show_picture(loop->display, canvas);
    al_flip_display();
    loop->redraw = false;
    loop->drawn = view->shown;
    loop->drawn_paused = match->paused;
}

// Whether the picture still shows the game and its pause. Paused, the game
// may still change: the other machine's pause takes this one back to the
// step it was ordered at, and its commands confirm the steps played on a
// guess.
static bool picture_current(const FrameLoop *loop, const Match *match, const View *view)
{
    return loop->drawn_paused == match->paused &&
           memcmp(&loop->drawn, &view->shown, sizeof(GameState)) == 0;
}

MatchPass play_pass(FrameLoop *loop, Match *match, const KeyInput *keys,
                    const LoopKeys *loop_keys, double now)
{
    answer_loop_keys(loop, loop_keys);
    notice_focus(loop, match, now);
    MatchPass pass = {};
    // Once the games over the network differ, or the other player left, the
    // game stands where it is.
    if (!loop->link || link_lets_play(loop->link)) {
        pass = run_match(match, keys, now);
    } else {
        memcpy(pass.board_before, match->game.board, sizeof(Board));
        pass.shown = match->game;
    }
    if (loop->link) {
        std::vector<std::string> notice = link_notice(loop->link);
        if (loop->port_map && loop->link->state == LINK_HOSTING) {
            PortMap map = port_map_copy(loop->port_map);
            for (const std::string &line : port_map_notice(&map))
                notice.push_back(line);
        }
        loop->redraw |= notice != loop->notice;
        loop->notice = notice;
    }
    View view = look(&loop->sight, match, &pass, now);
    // Heard before the picture is shown, which may wait for the screen.
    play_sounds(&loop->media.sounds, &view.heard);
    // Paused, or stopped for good, the picture stays as it is until
    // something changes it.
    bool standing = match->paused || (loop->link && !link_lets_play(loop->link));
    if (!standing || loop->redraw || !picture_current(loop, match, &view))
        draw_pass(loop, match, &view);
    // Set in every pass, not once at start-up: whatever the window system
    // did to the pointer since (the switch to full screen and back among
    // it), over the window it is the game's, for one call a pass.
    if (loop->media.cursor)
        al_set_mouse_cursor(loop->display, loop->media.cursor);
    return pass;
}

PassEnd run_pass(FrameLoop *loop, Match *match)
{
    KeyInput keys = {};
    LoopKeys loop_keys = {};
    PassEnd end = take_input(loop, &keys, &loop_keys);
    if (end != PASS_DONE)
        return end;
    double now = al_get_time();
    if (loop->link)
        serve_link(loop->link, match, now);
    play_pass(loop, match, &keys, &loop_keys, now);
    if (loop->link)
        send_link(loop->link, match);
    return end;
}

PassEnd run_frame_loop(FrameLoop *loop, Match *match, bool paced)
{
    // Between passes the process sleeps until the screen's next refresh:
    // a picture more often is never seen, and would keep a core busy.
    Pacing pacing = {};
    if (paced && !start_pacing(&pacing, loop->display))
        fprintf(stderr, "dromelka: warning: no timer to pace the game by; it draws as fast as "
                        "it can\n");
    PassEnd end;
    while ((end = run_pass(loop, match)) == PASS_DONE) {
        if (pacing.timer)
            wait_for_refresh(&pacing, loop->display);
        else if (match->paused)
            al_rest(1.0 / DEFAULT_REFRESH_RATE);  // flat out, but nothing to draw
    }
    stop_pacing(&pacing);
    if (end == PASS_NO_KEYBOARD)
        fprintf(stderr, "dromelka: the keyboard could not be set up again after the window "
                        "lost the focus; the game cannot go on\n");
    return end;
}

int exit_code(PassEnd end)
{
    return end == PASS_NO_KEYBOARD ? 1 : 0;
}

void tear_down(FrameLoop *loop)
{
    release_media(&loop->media);
    if (loop->canvas)
        al_destroy_bitmap(loop->canvas);
    loop->canvas = NULL;
    if (loop->key_queue)
        al_destroy_event_queue(loop->key_queue);
    if (loop->queue)
        al_destroy_event_queue(loop->queue);
    loop->key_queue = loop->queue = NULL;
    if (loop->display)
        al_destroy_display(loop->display);
    loop->display = NULL;
}
