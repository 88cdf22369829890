// The game's own start-up and frame passes, timed. Only the players are not
// people: each side's commands come from a walker that keeps heading for
// the nearest pickup, and a restart is asked for once the game is over.
// The right walker reacts as a person's key press would: it holds back for
// a while, then its key goes down at a moment of its own, and the time from
// then to the first picture that shows the step is its reaction.
// "--full-screen" switches the window to full screen first, as F11 does;
// "--paced" sleeps between passes as the game does, until the screen's
// next refresh; "--paused" runs the passes of a paused game. The sound plays to the server PULSE_SERVER names, which
// run_rounds starts for all its runs, or else to one of its own: never to
// the sound card of the person who runs it.

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <vector>

#include "program/frame_loop.h"
#include "program/full_screen.h"
#include "program/pacing.h"
#include "pass_timing.h"
#include "private_sound.h"
#include "program/startup.h"
#include "walker.h"

// A walker's move, kept until its player moves or a pickup goes, so that
// the timed pass does not search the board anew each time.
struct Heading {
    int row, column, pickups_left;
    unsigned move;
};

// The right walker's key: up until pressed_at, then down until the picture
// shows its player a cell on.
struct Reaction {
    double pressed_at;  // on the al_get_time clock
    bool down;
    int row, column;    // where the player stood when the key went down
};

// What src/main.cpp holds for the frame loop, and the walkers' own.
struct Game {
    FrameLoop loop;
    Match match;
    Pacing pacing;
    std::mt19937 random;
    Heading headings[SIDES];
    Reaction reaction;
    std::vector<double> reactions;  // seconds
    int pickups_taken;              // over restarts too
};

static unsigned walk(Game *run, Side side)
{
    const GameState *game = &run->match.game;
    const Player *player = &game->players[side];
    int pickups_left =
        PICKUP_TOTAL - game->players[RIGHT_SIDE].score - game->players[LEFT_SIDE].score;
    Heading *heading = &run->headings[side];
    if (heading->row != player->row || heading->column != player->column ||
        heading->pickups_left != pickups_left)
        *heading = Heading{player->row, player->column, pickups_left,
                           walk_to_nearest_coin(game, side, &run->random)};
    return heading->move;
}

// From 0.2 to 0.5 s from now, anywhere between two passes.
static void hold_back(Game *run, double now)
{
    std::uniform_real_distribution<double> wait(0.2, 0.5);
    run->reaction.pressed_at = now + wait(run->random);
    run->reaction.down = false;
}

// The right walker's commands: none until its key goes down.
static unsigned react(Game *run, double now)
{
    Reaction *reaction = &run->reaction;
    const Player *player = &run->match.game.players[RIGHT_SIDE];
    if (!reaction->down && now >= reaction->pressed_at) {
        reaction->down = true;
        reaction->row = player->row;
        reaction->column = player->column;
    }
    return reaction->down ? walk(run, RIGHT_SIDE) : 0;
}

// After the picture: a step shown ends the press.
static void see_reaction(Game *run)
{
    Reaction *reaction = &run->reaction;
    const Player *player = &run->match.game.players[RIGHT_SIDE];
    if (!reaction->down || (player->row == reaction->row && player->column == reaction->column))
        return;
    double shown = al_get_time();
    run->reactions.push_back(shown - reaction->pressed_at);
    hold_back(run, shown);
}

// run_pass, with the walkers at the keys in place of the players: the
// right walker's arrow held once it reacts, the left walker's letter all
// along, Space once the game is over.
static bool game_pass(void *context)
{
    Game *run = (Game *)context;
    KeyInput keys = {};
    LoopKeys loop_keys = {};
    if (take_input(&run->loop, &keys, &loop_keys) != PASS_DONE)
        return false;
    double now = al_get_time();
    keys.held[ARROW_KEYS] = react(run, now);
    keys.held[LETTER_KEYS] = walk(run, LEFT_SIDE);
    keys.space_held = game_over(&run->match.game);
    MatchPass pass = play_pass(&run->loop, &run->match, &keys, &loop_keys, now);
    for (bool took : pass.happened.took_coin)
        run->pickups_taken += took;
    see_reaction(run);
    return true;
}

static void wait_for_screen(void *context)
{
    Game *run = (Game *)context;
    wait_for_refresh(&run->pacing, run->loop.display);
}

static double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[(size_t)(fraction * (values.size() - 1))];
}

int main(int argc, char **argv)
{
    if (!getenv("PULSE_SERVER"))
        for (const auto &[name, value] : game_sound_environment(SOUND_PRIVATE))
            setenv(name.c_str(), value.c_str(), 1);
    Game run = {};
    for (Heading &heading : run.headings)
        heading.row = -1;
    start_match(&run.match, keys_seat(1u << ARROW_KEYS), keys_seat(1u << LETTER_KEYS));
    if (!start_up(&run.loop, &run.match))
        return 1;
    if (has_option(argc, argv, "--full-screen")) {
        switch_full_screen(run.loop.display);
        if (!covers_the_screen(run.loop.display))
            return 1;
    }
    if (has_option(argc, argv, "--paced") && !start_pacing(&run.pacing, run.loop.display))
        return 1;
    // Paused as P or a focus lost leaves it: the passes go on, the picture
    // stands.
    if (has_option(argc, argv, "--paused")) {
        hold_match(&run.match, al_get_time());
        run.loop.redraw = true;  // the picture it stands on
    }
    hold_back(&run, al_get_time());
    int status = time_passes(argc, argv, game_pass, wait_for_screen, &run);
    // Proof that the players were really playing.
    printf("pickups_taken %d\n", run.pickups_taken);
    printf("reactions %zu\n", run.reactions.size());
    printf("reaction_p50_ms %.2f\n", 1000 * percentile(run.reactions, 0.5));
    printf("reaction_p99_ms %.2f\n", 1000 * percentile(run.reactions, 0.99));
    printf("reaction_max_ms %.2f\n", 1000 * percentile(run.reactions, 1.0));
    return status;
}
