/*
 * Makes the seats and turns what sits at each into one SeatCommand a step. Presses that watch_keys
 * gathers in tapped pile up until seat_command takes them; the computer answers from the game
 * state it is given. A remote seat gets an empty command here, as its real ones go through the
 * inbox functions.
 */
#include "match/seat.h"

Seat keys_seat(unsigned key_sets)
{
    Seat seat = {};
    seat.kind = SEAT_KEYS;
    seat.key_sets = key_sets;
    return seat;
}

Seat computer_seat(Level level, unsigned seed)
{
    Seat seat = {};
    seat.kind = SEAT_COMPUTER;
    seat.computer = new Computer;
    start_computer(seat.computer, level, seed);
    return seat;
}

Seat remote_seat()
{
    Seat seat = {};
    seat.kind = SEAT_REMOTE;
    seat.inbox.through = -1;
    return seat;
}

bool inbox_holds(const Inbox *inbox, long step)
{
    // The ring holds the last 64 steps: with through at 70, steps 7 to 70 are held, and 70 has
    // overwritten 6.
    return step >= 0 && step <= inbox->through && step > inbox->through - INBOX_STEPS;
}

SeatCommand inbox_command(const Inbox *inbox, long step)
{
    return inbox->commands[step % INBOX_STEPS];
}

void inbox_add(Inbox *inbox, SeatCommand command)
{
    inbox->through++;
    inbox->commands[inbox->through % INBOX_STEPS] = command;
}

void release_seat(Seat *seat)
{
    delete seat->computer;
    *seat = Seat{};
}

void watch_keys(Seat *seat, const KeyInput *keys)
{
    for (int set = 0; set < KEY_SETS; set++)
        if (seat->key_sets & (1u << set))
            seat->tapped |= keys->pressed[set];
}

static SeatCommand keys_command(Seat *seat, const KeyInput *keys)
{
    SeatCommand command = {};
    for (int set = 0; set < KEY_SETS; set++)
        if (seat->key_sets & (1u << set))
            command.moves |= keys->held[set];
    // A key let go before the step is no longer held, so its tap is added, then cleared to count
    // once.
    command.moves |= seat->tapped;
    seat->tapped = 0;
    return command;
}

static SeatCommand computer_command(Seat *seat, const GameState *game, Side side)
{
    SeatCommand command = {};
    command.moves = computer_moves(seat->computer, game, side);
    // Counts up while the game is over and drops to 0 once a new one runs.
    seat->steps_since_end = game_over(game) ? seat->steps_since_end + 1 : 0;
    command.restart = seat->plays_itself && seat->steps_since_end >= DEMO_RESTART_STEPS;
    return command;
}

SeatCommand seat_command(Seat *seat, const GameState *game, Side side, const KeyInput *keys)
{
    switch (seat->kind) {
    case SEAT_KEYS: return keys_command(seat, keys);
    case SEAT_COMPUTER: return computer_command(seat, game, side);
    case SEAT_REMOTE: break;  // its commands come in its inbox
    }
    return SeatCommand{};
}
