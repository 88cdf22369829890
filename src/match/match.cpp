#include "match/match.h"

#include <cstring>

void start_match(Match *match, Seat right, Seat left)
{
    *match = Match{};
    match->seats[RIGHT_SIDE] = right;
    match->seats[LEFT_SIDE] = left;
    bool demo = right.kind == SEAT_COMPUTER && left.kind == SEAT_COMPUTER;
    for (Seat &seat : match->seats)
        seat.plays_itself = demo;
    match->pause_due_at = -1;
    reset_game(&match->game);
}

void release_match(Match *match)
{
    for (Seat &seat : match->seats)
        release_seat(&seat);
}

Side remote_side(const Match *match)
{
    for (int side = 0; side < SIDES; side++)
        if (match->seats[side].kind == SEAT_REMOTE)
            return (Side)side;
    return SIDES;
}

const StepTaken *step_taken(const Match *match, long step)
{
    if (step < 0 || step >= match->steps || step < match->steps - HISTORY_STEPS)
        return NULL;
    return &match->taken[step % HISTORY_STEPS];
}

bool step_confirmed(const Match *match, long step)
{
    return step >= 0 && step < match->guessed_from;
}

const GameState *state_after(const Match *match, long step)
{
    if (step == match->steps - 1)
        return &match->game;
    const StepTaken *next = step_taken(match, step + 1);
    return next ? &next->before : NULL;
}

bool began_a_game(const Match *match, long step)
{
    const StepTaken *taken = step_taken(match, step);
    return taken && game_over(&taken->before) &&
           (taken->asked[RIGHT_SIDE].restart || taken->asked[LEFT_SIDE].restart);
}

bool own_command(const Match *match, long step, SeatCommand *command)
{
    Side remote = remote_side(match);
    if (remote == SIDES || step < 0 || step >= match->decided ||
        step < match->decided - HISTORY_STEPS)
        return false;
    *command = match->taken[step % HISTORY_STEPS].asked[other_side(remote)];
    return true;
}

// --- The pause ------------------------------------------------------------------

static void set_pause(Match *match, bool paused, double now)
{
    if (paused == match->paused)
        return;
    match->paused = paused;
    if (paused) {
        match->paused_at = now;
        return;
    }
    // Both clocks pick up where they stood, as if the pause had not been.
    delay_clock(&match->step_clock, now - match->paused_at);
    delay_clock(&match->anim_clock, now - match->paused_at);
}

// Goes back to the state before a step still kept: the steps after it are
// played again later, with the commands this machine already sent for them.
static void go_back_to(Match *match, long step)
{
    const StepTaken *taken = step_taken(match, step);
    if (!taken)
        return;
    match->game = taken->before;
    match->steps = step;
    if (match->guessed_from > step)
        match->guessed_from = step;
}

// Over the network the pause asked for here stands a few steps on, at a
// step the other machine has not yet reached when the order comes, so that
// neither has to go back to it (pause_lead, which the link sets). On one
// machine it stands at once.
static void order_pause(Match *match, bool paused, double now)
{
    long at = match->steps + (paused ? match->pause_lead : 0);
    match->pause = PauseOrder{match->pause.number + 1, paused, at};
    match->pause_due_at = -1;
    if (paused && at > match->steps)
        match->pause_due_at = at;
    else
        set_pause(match, paused, now);
}

// The pause as last ordered, here or there, which P turns over, whether or
// not it already stands.
void press_pause(Match *match, double now)
{
    if (match->pause.paused || !game_over(&match->game))
        order_pause(match, !match->pause.paused, now);
}

void hold_match(Match *match, double now)
{
    if (!match->pause.paused)
        order_pause(match, true, now);
}

// The other machine's order. A newer one is followed: a pause taken at a
// step this machine has passed goes back to it, and one at a step still to
// come waits for it. Two pauses ordered at once on both machines stand at
// the earlier step of the two.
void follow_pause(Match *match, PauseOrder order, double now)
{
    bool newer = order.number > match->pause.number;
    bool both_paused = order.number == match->pause.number && order.paused && match->pause.paused;
    if (!newer && !(both_paused && order.at_step < match->pause.at_step))
        return;
    match->pause = order;
    if (!order.paused) {
        match->pause_due_at = -1;
        set_pause(match, false, now);
        return;
    }
    if (order.at_step <= match->steps) {
        go_back_to(match, order.at_step);
        set_pause(match, true, now);
    } else {
        match->pause_due_at = order.at_step;
    }
}

// --- The steps ------------------------------------------------------------------

// The other side's command for a step: the one it sent, or else a guess,
// its last command again (a key still held), without a restart.
static SeatCommand remote_command(const Inbox *inbox, long step)
{
    if (inbox_holds(inbox, step))
        return inbox_command(inbox, step);
    if (inbox->through < 0 || !inbox_holds(inbox, inbox->through))
        return SeatCommand{};
    return SeatCommand{inbox_command(inbox, inbox->through).moves, false};
}

static Commands commands_of(const SeatCommand asked[SIDES])
{
    Commands commands = {};
    for (int side = 0; side < SIDES; side++) {
        commands.moves[side] = asked[side].moves;
        commands.restart |= asked[side].restart;
    }
    return commands;
}

// The commands of this machine's seats for the next step: asked of the
// seats once, and kept, should the step be played again.
static void ask_the_seats(Match *match, const KeyInput *keys, SeatCommand asked[SIDES])
{
    StepTaken *taken = &match->taken[match->steps % HISTORY_STEPS];
    bool decided = match->steps < match->decided;
    bool restart = match->restart_asked || keys->space_held;
    match->restart_asked = false;
    for (int side = 0; side < SIDES; side++) {
        Seat *seat = &match->seats[side];
        if (seat->kind == SEAT_REMOTE) {
            asked[side] = remote_command(&seat->inbox, match->steps);
        } else if (decided) {
            asked[side] = taken->asked[side];
        } else {
            asked[side] = seat_command(seat, &match->game, (Side)side, keys);
            asked[side].restart |= restart;
        }
    }
    if (!decided)
        match->decided = match->steps + 1;
}

// Plays the next step on the commands, and keeps it.
static Happened play_step(Match *match, const SeatCommand asked[SIDES])
{
    StepTaken *taken = &match->taken[match->steps % HISTORY_STEPS];
    taken->before = match->game;
    memcpy(taken->asked, asked, sizeof taken->asked);
    Commands commands = commands_of(asked);
    Happened happened = step_game(&match->game, &commands);
    Side remote = remote_side(match);
    bool guessed = remote != SIDES && !inbox_holds(&match->seats[remote].inbox, match->steps);
    match->steps++;
    if (!guessed && match->guessed_from == match->steps - 1)
        match->guessed_from = match->steps;
    return happened;
}

// Where the other machine's command came and differs from the guess, goes
// back to that step and plays the steps since anew. Their sounds were heard
// and are not heard again.
static void correct_the_guesses(Match *match)
{
    Side remote = remote_side(match);
    if (remote == SIDES)
        return;
    const Inbox *inbox = &match->seats[remote].inbox;
    long step = match->guessed_from;
    for (; step < match->steps && inbox_holds(inbox, step); step++)
        if (!same_command(step_taken(match, step)->asked[remote], inbox_command(inbox, step)))
            break;
    if (step < match->steps && inbox_holds(inbox, step)) {
        long until = match->steps;
        match->guessed_from = step;
        go_back_to(match, step);
        while (match->steps < until) {
            SeatCommand asked[SIDES];
            memcpy(asked, match->taken[match->steps % HISTORY_STEPS].asked, sizeof asked);
            asked[remote] = remote_command(inbox, match->steps);
            play_step(match, asked);
            match->corrections++;
        }
        return;
    }
    match->guessed_from = step;
}

// Too far ahead of the other machine, or before it came: the match stands
// still and waits for its commands.
static bool waiting_for_the_other(const Match *match)
{
    Side remote = remote_side(match);
    if (remote == SIDES)
        return false;
    const Inbox *inbox = &match->seats[remote].inbox;
    return !inbox->joined || match->steps - inbox->through > MAX_STEPS_AHEAD;
}

static void take_a_step(Match *match, const KeyInput *keys, MatchPass *pass)
{
    SeatCommand asked[SIDES];
    ask_the_seats(match, keys, asked);
    GameState before = match->game;
    pass->happened = play_step(match, asked);
    pass->stepped = true;
    pass->shown = match->game;
    if (pass->happened.new_game) {
        // The finished game shows one last time, without its end texts:
        // the same step again, without the restart.
        pass->shown = before;
        Commands commands = commands_of(asked);
        commands.restart = false;
        step_game(&pass->shown, &commands);
    }
}

MatchPass run_match(Match *match, const KeyInput *keys, double now)
{
    MatchPass pass = {};
    bool was_paused = match->paused;
    for (int press = 0; press < keys->pause_presses; press++)
        press_pause(match, now);
    correct_the_guesses(match);
    if (match->pause_due_at >= 0 && match->steps >= match->pause_due_at) {
        match->pause_due_at = -1;
        set_pause(match, true, now);
    }
    pass.pause_changed = match->paused != was_paused;

    memcpy(pass.board_before, match->game.board, sizeof(Board));
    pass.shown = match->game;
    if (match->paused)
        return pass;

    match->restart_asked |= keys->space_pressed;
    for (Seat &seat : match->seats)
        watch_keys(&seat, keys);
    pass.waiting = waiting_for_the_other(match);
    // Waiting, or held for the other machine to come level, the step's
    // clock is not run: the wait is a stall, after which the next step
    // comes at once and the cadence starts again.
    if (!pass.waiting && !match->held && clock_due(&match->step_clock, now))
        take_a_step(match, keys, &pass);
    if (clock_due(&match->anim_clock, now))
        match->anim_frame = (match->anim_frame + 1) % ANIM_FRAMES;
    return pass;
}
