// Random play of the rules through passes of a match: thousands of them,
// each game from a random state that play can reach, with random keys held
// and random clock steps. After every pass the whole game is checked against
// what the pass may do: a step by the rules when its clock is due, nothing
// otherwise, and the animation by its own clock.
//
// A failure names its seed, pass and operation; DROMELKA_SEED=<seed> replays
// that one game, and DROMELKA_GAMES=<n> plays more games than the default.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/match.h"
#include "rules/game_state.h"
#include "rules/step.h"
#include "harness/game_facts.h"

namespace {

struct Cell {
    int row, column;
};

// Moves in the order the rules try them, with the facing each one gives.
struct Move {
    const char *name;
    unsigned move;
    int row_step, column_step;
    int flags;
    float angle;
};
const Move MOVES[] = {
    {"right", MOVE_RIGHT, 0, +1, 0, 0.0f},
    {"left", MOVE_LEFT, 0, -1, FLIP_HORIZONTAL, 0.0f},
    {"down", MOVE_DOWN, +1, 0, 0, 1.57f},
    {"up", MOVE_UP, -1, 0, FLIP_VERTICAL, 4.71f},
};

// Everything a pass may change: the game and the match's clocks.
struct World {
    GameState game;
    Clock step_clock;
    Clock anim_clock;
    int anim_frame;
};

World world_of(const Match &match)
{
    return World{match.game, match.step_clock, match.anim_clock, match.anim_frame};
}

bool same_player(const Player &a, const Player &b)
{
    return a.row == b.row && a.column == b.column && a.angle == b.angle && a.flags == b.flags &&
           a.score == b.score;
}

bool same_board(const Board &a, const Board &b)
{
    return memcmp(a, b, sizeof(Board)) == 0;
}

bool same_game(const GameState &a, const GameState &b)
{
    return same_board(a.board, b.board) &&
           same_player(a.players[RIGHT_SIDE], b.players[RIGHT_SIDE]) &&
           same_player(a.players[LEFT_SIDE], b.players[LEFT_SIDE]);
}

std::string describe(const Player &p)
{
    std::ostringstream out;
    out << "(" << p.row << ", " << p.column << ") flags " << p.flags << " angle " << p.angle
        << " score " << p.score;
    return out.str();
}

bool open_cell(const Board &board, int row, int column)
{
    return row >= 0 && row < BOARD_ROWS && column >= 0 && column < BOARD_COLS &&
           board[row][column] != TILE_WALL;
}

// --- What holds after every operation ---------------------------------------

std::string check_sound(const World &w)
{
    int pickups = 0;
    for (int r = 0; r < BOARD_ROWS; r++) {
        for (int c = 0; c < BOARD_COLS; c++) {
            int16_t cell = w.game.board[r][c];
            bool wall_now = cell == TILE_WALL, wall_first = INITIAL_BOARD[r][c] == TILE_WALL;
            if (cell != TILE_EMPTY && cell != TILE_PICKUP && cell != TILE_WALL)
                return "a cell holds code " + std::to_string(cell);
            if (wall_now != wall_first)
                return "the walls changed";
            if (cell == TILE_PICKUP && INITIAL_BOARD[r][c] != TILE_PICKUP)
                return "a pickup appeared where the board had none";
            pickups += cell == TILE_PICKUP;
        }
    }
    for (const Player *p : {&w.game.players[RIGHT_SIDE], &w.game.players[LEFT_SIDE]}) {
        if (!open_cell(w.game.board, p->row, p->column))
            return "a player stands off the board or on a wall: " + describe(*p);
        bool facing_known = false;
        for (const Move &m : MOVES)
            facing_known |= p->flags == m.flags && p->angle == m.angle;
        if (!facing_known)
            return "a player faces no way a move gives: " + describe(*p);
        if (p->score < 0)
            return "a score below zero: " + describe(*p);
    }
    if (pickups + w.game.players[RIGHT_SIDE].score + w.game.players[LEFT_SIDE].score !=
        PICKUP_TOTAL)
        return "pickups on the board and the scores do not add up to " +
               std::to_string(PICKUP_TOTAL);
    if (w.anim_frame < 0 || w.anim_frame >= ANIM_FRAMES)
        return "animation frame " + std::to_string(w.anim_frame);
    return "";
}

// When a clock that last fell due at last, and is due at now, falls due
// next: an interval on, or an interval after a pass more than an interval
// late.
double clock_after_run(double last, double now)
{
    double fell_due = last + STEP_INTERVAL;
    return now >= fell_due + STEP_INTERVAL ? now : fell_due;
}

// What a step must give, by the test's own reading of the rules: each player
// the first move asked for that leads to an open cell, then the pickups
// under the players in side order, then a new game if asked for at the end.
struct Stepped {
    GameState game;
    Happened happened;
};

Stepped expected_step(const GameState &before, const Commands &commands, const GameState &fresh)
{
    Stepped s = {before, {}};
    for (int side = 0; side < SIDES; side++) {
        Player &p = s.game.players[side];
        for (const Move &m : MOVES) {
            int row = p.row + m.row_step, column = p.column + m.column_step;
            if (!(commands.moves[side] & m.move) || !open_cell(before.board, row, column))
                continue;
            p = Player{column, row, m.angle, m.flags, p.score};
            break;
        }
    }
    bool took = false;
    for (int side = 0; side < SIDES; side++) {
        Player &p = s.game.players[side];
        if (s.game.board[p.row][p.column] == TILE_PICKUP) {
            s.game.board[p.row][p.column] = TILE_EMPTY;
            p.score++;
            s.happened.took_coin[side] = took = true;
        }
    }
    bool over = s.game.players[RIGHT_SIDE].score + s.game.players[LEFT_SIDE].score == PICKUP_TOTAL;
    s.happened.game_ended = took && over;
    if (over && commands.restart) {
        s.game = fresh;
        s.happened.new_game = true;
    }
    return s;
}

bool same_happened(const Happened &a, const Happened &b)
{
    return a.took_coin[RIGHT_SIDE] == b.took_coin[RIGHT_SIDE] &&
           a.took_coin[LEFT_SIDE] == b.took_coin[LEFT_SIDE] && a.game_ended == b.game_ended &&
           a.new_game == b.new_game;
}

// A pass of the match: the step only when its clock is due, and then the
// step the rules give; the animation a frame on when its own clock is due.
std::string check_pass(const World &before, const World &after, const Commands &commands,
                       const MatchPass &pass, double now, const GameState &fresh)
{
    bool due = now >= before.step_clock.last + STEP_INTERVAL;
    if (pass.stepped != due)
        return due ? "a due step did not come" : "a step came before it was due";
    if (!due) {
        if (!same_game(before.game, after.game) || after.step_clock.last != before.step_clock.last)
            return "a pass without a step changed the game or the clock";
    } else {
        if (after.step_clock.last != clock_after_run(before.step_clock.last, now))
            return "the movement clock holds " + std::to_string(after.step_clock.last) +
                   " after a run at " + std::to_string(now);
        Stepped expected = expected_step(before.game, commands, fresh);
        if (!same_game(after.game, expected.game))
            return "the step gave another game than the rules: right player " +
                   describe(after.game.players[RIGHT_SIDE]) + ", expected " +
                   describe(expected.game.players[RIGHT_SIDE]) + "; left player " +
                   describe(after.game.players[LEFT_SIDE]) + ", expected " +
                   describe(expected.game.players[LEFT_SIDE]);
        if (!same_happened(pass.happened, expected.happened))
            return "the step said other things happened than did";
    }
    if (!same_board(pass.board_before, before.game.board))
        return "the picture's board is not the board before the step";

    bool anim_due = now >= before.anim_clock.last + STEP_INTERVAL;
    if (!anim_due)
        return after.anim_frame == before.anim_frame &&
                       after.anim_clock.last == before.anim_clock.last
                   ? ""
                   : "an animation step that was not due changed the frame or its clock";
    if (after.anim_frame != (before.anim_frame + 1) % ANIM_FRAMES)
        return "frame " + std::to_string(before.anim_frame) + " was followed by " +
               std::to_string(after.anim_frame);
    if (after.anim_clock.last != clock_after_run(before.anim_clock.last, now))
        return "the animation clock holds " + std::to_string(after.anim_clock.last) +
               " after a run at " + std::to_string(now);
    return "";
}

// --- Random states, snapshots and clock steps -------------------------------

// A state that play can reach, between two passes: some pickups taken and
// shared out between the scores, each player on an open cell that it has
// emptied, facing some way a move gives.
void random_state(std::mt19937 &random, World *w)
{
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    GameState game;
    reset_game(&game);
    if (chance(random) < 0.8) {
        double take = chance(random) < 0.3 ? 1.0 : chance(random);
        std::vector<Cell> open;
        for (int r = 0; r < BOARD_ROWS; r++) {
            for (int c = 0; c < BOARD_COLS; c++) {
                if (game.board[r][c] == TILE_WALL)
                    continue;
                open.push_back({r, c});
                if (game.board[r][c] == TILE_PICKUP && chance(random) < take) {
                    game.board[r][c] = TILE_EMPTY;
                    game.players[chance(random) < 0.5 ? RIGHT_SIDE : LEFT_SIDE].score++;
                }
            }
        }
        for (Player *p : {&game.players[RIGHT_SIDE], &game.players[LEFT_SIDE]}) {
            Cell cell = open[random() % open.size()];
            p->row = cell.row;
            p->column = cell.column;
            const Move &facing = MOVES[random() % 4];
            p->flags = facing.flags;
            p->angle = facing.angle;
            if (game.board[p->row][p->column] == TILE_PICKUP) {
                game.board[p->row][p->column] = TILE_EMPTY;
                p->score++;
            }
        }
    }
    w->game = game;
    w->step_clock = Clock{chance(random)};
    w->anim_clock = Clock{chance(random)};
    w->anim_frame = (int)(random() % ANIM_FRAMES);
}

// Often the previous commands again, as when keys stay held; otherwise new
// ones, each move and the restart asked for a third of the time.
void random_commands(std::mt19937 &random, Commands *commands)
{
    if (random() % 2 == 0)
        return;
    *commands = Commands{};
    for (unsigned &moves : commands->moves)
        for (const Move &m : MOVES)
            if (random() % 3 == 0)
                moves |= m.move;
    commands->restart = random() % 3 == 0;
}

// Moves the time on by a step of some size; some land exactly one interval
// after either clock last fell due.
void random_clock_step(std::mt19937 &random, const World &w, double *now)
{
    switch (random() % 8) {
    case 0: break;
    case 1: *now += 0.03; break;
    case 2: *now += STEP_INTERVAL; break;
    case 3: *now += 0.25; break;
    case 4: *now += 1.5; break;
    case 5: *now = std::nextafter(*now, 1e9); break;
    case 6: *now = std::max(*now, w.step_clock.last + STEP_INTERVAL); break;
    case 7: *now = std::max(*now, w.anim_clock.last + STEP_INTERVAL); break;
    }
}

// How much of the rules the games reached, so that no check goes unasked.
struct Reached {
    int moves = 0;
    int pickups_taken = 0;
    int passes_at_the_end = 0;
    int restarts = 0;
};

// What one pass broke: its own check first, then the soundness of all.
std::string judged(int pass, const std::string &broken, const World &after)
{
    std::string problem = broken.empty() ? check_sound(after) : broken;
    if (problem.empty())
        return "";
    return "pass " + std::to_string(pass) + ": " + problem;
}

// The commands as the keys of a pass: the arrows for the right side, the
// letters for the left, held.
KeyInput keys_for(const Commands &commands)
{
    KeyInput keys = {};
    keys.held[ARROW_KEYS] = commands.moves[RIGHT_SIDE];
    keys.held[LETTER_KEYS] = commands.moves[LEFT_SIDE];
    keys.space_held = commands.restart;
    return keys;
}

// Plays one game from a random state; returns what broke, or "".
std::string play_one_game(unsigned seed, int passes, const GameState &fresh, Reached *reached)
{
    std::mt19937 random(seed);
    World w;
    random_state(random, &w);
    Match match;
    start_match(&match, keys_seat(1u << ARROW_KEYS), keys_seat(1u << LETTER_KEYS));
    match.game = w.game;
    match.step_clock = w.step_clock;
    match.anim_clock = w.anim_clock;
    match.anim_frame = w.anim_frame;
    double now = std::max(w.step_clock.last, w.anim_clock.last);
    Commands commands = {};

    std::string broken = judged(-1, "", w);
    for (int pass = 0; pass < passes && broken.empty(); pass++) {
        random_commands(random, &commands);
        random_clock_step(random, w, &now);
        World before = world_of(match);
        KeyInput keys = keys_for(commands);
        MatchPass done = run_match(&match, &keys, now);
        w = world_of(match);
        broken = judged(pass, check_pass(before, w, commands, done, now, fresh), w);
        reached->moves += done.stepped && (before.game.players[RIGHT_SIDE].row != w.game.players[RIGHT_SIDE].row ||
                                           before.game.players[RIGHT_SIDE].column != w.game.players[RIGHT_SIDE].column);
        reached->pickups_taken += !same_board(before.game.board, w.game.board);
        reached->passes_at_the_end += game_over(&w.game);
        reached->restarts += done.happened.new_game;
    }
    release_match(&match);
    return broken;
}

TEST(RandomPlay, EveryOperationDoesWhatItMayAndNothingElse)
{
    GameState fresh;
    reset_game(&fresh);

    const char *replay = getenv("DROMELKA_SEED");
    const char *games_wanted = getenv("DROMELKA_GAMES");
    const unsigned first_seed = replay ? (unsigned)strtoul(replay, NULL, 10) : 1;
    const unsigned games = replay ? 1 : games_wanted ? (unsigned)strtoul(games_wanted, NULL, 10) : 300;

    Reached reached;
    for (unsigned seed = first_seed; seed < first_seed + games; seed++) {
        std::string broken = play_one_game(seed, 400, fresh, &reached);
        ASSERT_EQ(broken, "") << "seed " << seed << "; replay with DROMELKA_SEED=" << seed;
    }
    if (replay)
        return;
    // Random play that never moved, took, ended or restarted would have
    // checked nothing of those.
    printf("%u games: %d passes with a move, %d with a pickup taken, %d at the end, %d "
           "restarts\n",
           games, reached.moves, reached.pickups_taken, reached.passes_at_the_end,
           reached.restarts);
    EXPECT_GT(reached.moves, 1000);
    EXPECT_GT(reached.pickups_taken, 1000);
    EXPECT_GT(reached.passes_at_the_end, 100);
    EXPECT_GT(reached.restarts, 20);
}

}  // namespace
