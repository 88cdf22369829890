#include "match/sight.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The game after this many steps, while the match keeps it.
static const GameState *state_at(const Match *match, long steps)
{
    if (steps == match->steps)
        return &match->game;
    const StepTaken *taken = step_taken(match, steps);
    return taken ? &taken->before : NULL;
}

// What stands for sure: the game after `base` steps, and this machine's
// player up to `own_limit` steps. The steps the match played on guesses
// hold one restart that may be sure, this machine's own after an end that
// is: the other side's restarts are never guessed, and a restart counts
// only once the game is over. One after an end still in doubt may yet come
// to nothing, and this machine's player is shown up to it.
struct Certain {
    long base;
    long own_limit;
};

static Certain what_is_certain(const Match *match)
{
    Certain certain = {std::min(match->guessed_from, match->steps), match->steps};
    for (long step = certain.base; step < match->steps; step++) {
        if (!began_a_game(match, step))
            continue;
        const GameState *base = state_at(match, certain.base);
        if (!base || !game_over(base)) {
            certain.own_limit = step;
            break;
        }
        certain.base = step + 1;
    }
    return certain;
}

static void start_game(Sight *sight, const Match *match, long first)
{
    const GameState *fresh = state_at(match, first);
    sight->game_first = sight->remote_at = sight->own_at = first;
    memcpy(sight->players, fresh->players, sizeof sight->players);
    for (Side side : {RIGHT_SIDE, LEFT_SIDE})
        sight->scores[side] = 0;
    memset(sight->gone, 0, sizeof sight->gone);
    sight->ended = false;
}

// A new game sure to stand since the last look: the latest restart kept.
static bool find_new_game(const Sight *sight, const Match *match, long base, long *first)
{
    long from = std::max(sight->started ? sight->game_first : 0, match->steps - HISTORY_STEPS);
    bool found = false;
    for (long step = std::max(from, 0L); step < base; step++)
        if (began_a_game(match, step) && (!sight->started || step + 1 > sight->game_first)) {
            *first = step + 1;
            found = true;
        }
    return found;
}

// The other player comes a step nearer the last sure step, or all the way
// when the steps between are no longer kept.
static void bring_the_other_nearer(Sight *sight, const Match *match, long base, double now)
{
    if (sight->remote_at >= base)
        return;
    if (!step_taken(match, sight->remote_at))
        sight->remote_at = base;
    else if (now - sight->remote_moved_at >= CATCH_UP_STEP_SECONDS)
        sight->remote_at++;
    else
        return;
    sight->remote_moved_at = now;
}

// The board and this machine's score as they stand for sure, with the
// other player shown where it is shown: its coins after that are still on
// the board, and this machine's after the base are off it where the other
// could not have come first (a cell further from it than the steps since).
static void sure_board(const Sight *sight, const Match *match, Certain certain, Side remote,
                       Board board, int32_t *own_score)
{
    Side own = other_side(remote);
    const GameState *base = state_at(match, certain.base);
    if (!base)
        base = &match->game;
    memcpy(board, base->board, sizeof(Board));
    *own_score = base->players[own].score;
    for (long step = sight->remote_at; step < certain.base; step++) {
        const GameState *before = state_at(match, step), *after = state_at(match, step + 1);
        if (!before || !after)
            continue;
        const Player &player = after->players[remote];
        if (player.score > before->players[remote].score)
            board[player.row][player.column] = TILE_PICKUP;
    }
    const Player &other = base->players[remote];
    for (long step = certain.base; step < certain.own_limit; step++) {
        const GameState *before = state_at(match, step), *after = state_at(match, step + 1);
        if (!before || !after)
            break;
        const Player &player = after->players[own];
        int reach = abs(player.row - other.row) + abs(player.column - other.column);
        if (player.score > before->players[own].score && reach > step - certain.base + 1) {
            board[player.row][player.column] = TILE_EMPTY;
            (*own_score)++;
        }
    }
}

static View remote_view(Sight *sight, const Match *match, Side remote, double now)
{
    View view = {};
    Side own = other_side(remote);
    Certain certain = what_is_certain(match);
    long first = certain.base;
    if (find_new_game(sight, match, certain.base, &first) || !sight->started) {
        view.heard.new_game = sight->started;
        start_game(sight, match, first);
        sight->started = true;
    }
    bring_the_other_nearer(sight, match, certain.base, now);
    if (const GameState *shown = state_at(match, sight->remote_at))
        sight->players[remote] = shown->players[remote];
    if (certain.own_limit >= sight->own_at) {
        sight->own_at = certain.own_limit;
        sight->players[own] = state_at(match, certain.own_limit)->players[own];
    }

    int32_t scores[SIDES];
    sure_board(sight, match, certain, remote, view.board, &scores[own]);
    scores[remote] = sight->players[remote].score;
    // Nothing shown goes back, whatever a correction does to the steps.
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLS; column++) {
            if (sight->gone[row][column] && view.board[row][column] == TILE_PICKUP)
                view.board[row][column] = TILE_EMPTY;
            sight->gone[row][column] = view.board[row][column] == TILE_EMPTY;
        }
    for (Side side : {RIGHT_SIDE, LEFT_SIDE}) {
        view.heard.took_coin[side] = scores[side] > sight->scores[side];
        sight->scores[side] = std::max(sight->scores[side], scores[side]);
    }
    // The end texts wait for the last step's commands from both machines,
    // though the last coin may show as taken a moment before.
    const GameState *confirmed = state_at(match, certain.base);
    view.game_over = sight->scores[RIGHT_SIDE] + sight->scores[LEFT_SIDE] == PICKUP_TOTAL &&
                     confirmed && game_over(confirmed);
    view.heard.game_ended = view.game_over && !sight->ended;
    sight->ended = view.game_over;

    memcpy(view.shown.board, view.board, sizeof(Board));
    memcpy(view.shown.players, sight->players, sizeof view.shown.players);
    for (Side side : {RIGHT_SIDE, LEFT_SIDE})
        view.shown.players[side].score = sight->scores[side];
    return view;
}

View look(Sight *sight, const Match *match, const MatchPass *pass, double now)
{
    Side remote = remote_side(match);
    if (remote != SIDES)
        return remote_view(sight, match, remote, now);
    View view = {};
    memcpy(view.board, pass->board_before, sizeof(Board));
    view.shown = pass->shown;
    view.game_over = game_over(&match->game);
    view.heard = pass->happened;
    return view;
}
