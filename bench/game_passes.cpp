// The game's own start-up and frame passes, timed. Only the players are not
// people: each side's commands come from a walker that keeps heading for
// the nearest pickup, and Space is pressed once the game is over.
// "--full-screen" switches the window to full screen first, as F11 does.

#include <cstdio>

#include "frame_loop.h"
#include "full_screen.h"
#include "game/rules.h"
#include "keyboard.h"
#include "media.h"
#include "pass_timing.h"
#include "startup.h"
#include "walker.h"

// A walker's move, kept until its player moves or a pickup goes, so that
// the timed pass does not search the board anew each time.
struct Heading {
    int row, column, pickups_left;
    unsigned move;
};

// What src/main.cpp holds for the frame loop, and the walkers' own.
struct Game {
    ALLEGRO_DISPLAY *display;
    ALLEGRO_EVENT_QUEUE *queue;
    Media media;
    FrameLoop loop;
    std::mt19937 random;
    Heading headings[SIDES];
    int pickups_taken;  // over restarts too
};

static unsigned walk(Game *run, Side side)
{
    const Player *player = &game.players[side];
    int pickups_left = PICKUP_TOTAL - game.players[RIGHT_SIDE].score - game.players[LEFT_SIDE].score;
    Heading *heading = &run->headings[side];
    if (heading->row != player->row || heading->column != player->column ||
        heading->pickups_left != pickups_left)
        *heading = Heading{player->row, player->column, pickups_left,
                           walk_to_nearest_coin(&game, side, &run->random)};
    return heading->move;
}

// run_pass, with the walkers' commands in place of the players' keys.
static bool game_pass(void *context)
{
    Game *run = (Game *)context;
    ALLEGRO_KEYBOARD_STATE before;
    if (take_input(run->display, run->queue, &run->loop, &before) != PASS_DONE)
        return false;
    double now = al_get_time();
    answer_loop_keys(run->display, &run->loop, &before, now);
    Commands commands = commands_from_keys(&run->loop.keys);
    for (int side = 0; side < SIDES; side++)
        commands.moves[side] = walk(run, (Side)side);
    commands.restart = game_over(&game);
    Happened happened = play_and_draw(run->display, &run->media, &run->loop, &commands, now);
    for (bool took : happened.took_coin)
        run->pickups_taken += took;
    return true;
}

int main(int argc, char **argv)
{
    Game run = {};
    for (Heading &heading : run.headings)
        heading.row = -1;
    if (!start_up(&run.display, &run.queue, &run.media, &run.loop))
        return 1;
    if (has_option(argc, argv, "--full-screen")) {
        switch_full_screen(run.display);
        if (!covers_the_screen(run.display))
            return 1;
    }
    int status = time_passes(argc, argv, game_pass, &run);
    // Proof that the players were really playing.
    printf("pickups_taken %d\n", run.pickups_taken);
    return status;
}
