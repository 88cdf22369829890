// Random play of the rules: thousands of passes in the frame loop's order
// (step when the movement clock is due, animate, collect, restart), each
// from a random state that play can reach, with random commands and random
// clock steps. After every operation the whole game is checked against what
// that operation may do.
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

#include "game/clock.h"
#include "game/game_state.h"
#include "game/rules.h"
#include "render/render.h"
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
    {"left", MOVE_LEFT, 0, -1, ALLEGRO_FLIP_HORIZONTAL, 0.0f},
    {"down", MOVE_DOWN, +1, 0, 0, 1.57f},
    {"up", MOVE_UP, -1, 0, ALLEGRO_FLIP_VERTICAL, 4.71f},
};

// Everything an operation may change: the game and the loop's values.
struct World {
    GameState game;
    Clock step_clock;
    Clock anim_clock;
    int anim_frame;
};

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

std::string check_player_step(const Player &before, const Player &after, const Board &board,
                              unsigned moves, const char *who)
{
    for (const Move &m : MOVES) {
        int row = before.row + m.row_step, column = before.column + m.column_step;
        if (!(moves & m.move) || !open_cell(board, row, column))
            continue;
        // The first move asked for with an open cell is the move.
        if (after.row != row || after.column != column || after.flags != m.flags ||
            after.angle != m.angle || after.score != before.score)
            return std::string(who) + " should have gone " + m.name + " from " +
                   describe(before) + ", is " + describe(after);
        return "";
    }
    if (!same_player(before, after))
        return std::string(who) + " had no open way yet changed from " + describe(before) +
               " to " + describe(after);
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

std::string check_step(const World &before, const World &after, const Commands &commands,
                       double now)
{
    bool due = now >= before.step_clock.last + STEP_INTERVAL;
    if (!due) {
        if (!same_game(before.game, after.game) || after.step_clock.last != before.step_clock.last)
            return "a step that was not due changed the game or the clock";
        return "";
    }
    if (after.step_clock.last != clock_after_run(before.step_clock.last, now))
        return "the movement clock holds " + std::to_string(after.step_clock.last) +
               " after a run at " + std::to_string(now);
    if (!same_board(before.game.board, after.game.board))
        return "stepping changed the board";
    std::string broken =
        check_player_step(before.game.players[RIGHT_SIDE], after.game.players[RIGHT_SIDE],
                          before.game.board, commands.moves[RIGHT_SIDE], "right player");
    if (broken.empty())
        broken = check_player_step(before.game.players[LEFT_SIDE], after.game.players[LEFT_SIDE],
                                   before.game.board, commands.moves[LEFT_SIDE], "left player");
    return broken;
}

std::string check_animation(const World &before, const World &after, double now)
{
    bool due = now >= before.anim_clock.last + STEP_INTERVAL;
    if (!same_game(before.game, after.game))
        return "the animation changed the game";
    if (!due)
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

std::string check_collect(const World &before, const World &after, const Happened &happened)
{
    const GameState &b = before.game, &a = after.game;
    const Player &right = b.players[RIGHT_SIDE], &left = b.players[LEFT_SIDE];
    const Player &right_after = a.players[RIGHT_SIDE], &left_after = a.players[LEFT_SIDE];
    if (right_after.row != right.row || right_after.column != right.column ||
        left_after.row != left.row || left_after.column != left.column)
        return "collecting moved a player";
    bool right_takes = b.board[right.row][right.column] == TILE_PICKUP;
    bool shared = right.row == left.row && right.column == left.column;
    bool left_takes = b.board[left.row][left.column] == TILE_PICKUP && !shared;
    if (right_after.score != right.score + right_takes ||
        left_after.score != left.score + left_takes)
        return "scores went from " + std::to_string(right.score) + "/" +
               std::to_string(left.score) + " to " + std::to_string(right_after.score) + "/" +
               std::to_string(left_after.score) + " (right/left)";
    if (happened.took_coin[RIGHT_SIDE] != right_takes || happened.took_coin[LEFT_SIDE] != left_takes)
        return "the coins said to be taken are not those taken";
    bool ends = (right_takes || left_takes) &&
                right_after.score + left_after.score == PICKUP_TOTAL;
    if (happened.game_ended != ends)
        return ends ? "the last coin went and the end was not said"
                    : "an end was said with no last coin taken";
    for (int r = 0; r < BOARD_ROWS; r++) {
        for (int c = 0; c < BOARD_COLS; c++) {
            bool under_player = (r == right.row && c == right.column) ||
                                (r == left.row && c == left.column);
            int16_t expected = under_player && b.board[r][c] == TILE_PICKUP ? TILE_EMPTY
                                                                           : b.board[r][c];
            if (a.board[r][c] != expected)
                return "cell (" + std::to_string(r) + ", " + std::to_string(c) + ") went from " +
                       std::to_string(b.board[r][c]) + " to " + std::to_string(a.board[r][c]);
        }
    }
    for (const Player *p : {&right_after, &left_after})
        if (a.board[p->row][p->column] == TILE_PICKUP)
            return "a pickup left under a player at " + describe(*p);
    return "";
}

std::string check_restart_step(const World &before, const World &after,
                               const Commands &commands, const Happened &happened,
                               const GameState &fresh)
{
    int taken = before.game.players[RIGHT_SIDE].score + before.game.players[LEFT_SIDE].score;
    bool restart = taken == PICKUP_TOTAL && commands.restart;
    const GameState &expected = restart ? fresh : before.game;
    if (!same_game(after.game, expected))
        return restart ? "the restart at the end did not give a fresh game"
                       : "the restart check changed a game it should have left alone";
    if (happened.new_game != restart)
        return restart ? "a new game was not said" : "a new game was said with none started";
    if (after.step_clock.last != before.step_clock.last ||
        after.anim_clock.last != before.anim_clock.last || after.anim_frame != before.anim_frame)
        return "the restart touched the loop's clocks";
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
            Happened ignored = {};
            collect_pickups(&game, &ignored);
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

// What one operation broke: its own check first, then the soundness of all.
std::string judged(int pass, const char *operation, const std::string &broken, const World &after)
{
    std::string problem = broken.empty() ? check_sound(after) : broken;
    if (problem.empty())
        return "";
    return "pass " + std::to_string(pass) + ", " + operation + ": " + problem;
}

// Plays one game from a random state; returns what broke, or "".
std::string play_one_game(unsigned seed, int passes, const GameState &fresh, Reached *reached)
{
    std::mt19937 random(seed);
    World w;
    random_state(random, &w);
    double now = std::max(w.step_clock.last, w.anim_clock.last);
    Commands commands = {};

    std::string broken = judged(-1, "the random state", "", w);
    for (int pass = 0; pass < passes && broken.empty(); pass++) {
        random_commands(random, &commands);
        random_clock_step(random, w, &now);
        Happened happened = {};

        World before = w;
        if (clock_due(&w.step_clock, now))
            step_players(&w.game, &commands);
        broken = judged(pass, "the movement step", check_step(before, w, commands, now), w);
        reached->moves += !same_game(before.game, w.game);

        before = w;
        advance_animation(&w.anim_frame, &w.anim_clock, now);
        if (broken.empty())
            broken = judged(pass, "advance_animation", check_animation(before, w, now), w);

        before = w;
        collect_pickups(&w.game, &happened);
        if (broken.empty())
            broken = judged(pass, "collect_pickups", check_collect(before, w, happened), w);
        reached->pickups_taken += !same_board(before.game.board, w.game.board);
        reached->passes_at_the_end += game_over(&w.game);

        before = w;
        check_restart(&w.game, &commands, &happened);
        if (broken.empty())
            broken = judged(pass, "check_restart",
                            check_restart_step(before, w, commands, happened, fresh), w);
        reached->restarts += happened.new_game;
    }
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
