// Random play of the rules: thousands of passes in the frame loop's order
// (step, animate, collect, restart), each from a random state that play can
// reach, with random keyboard snapshots and random clock steps. After every
// operation the whole game is checked against what that operation may do.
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

#include "game/game_state.h"
#include "game/rules.h"
#include "render/render.h"
#include "fakes/fake_clock.h"
#include "fakes/fixtures.h"
#include "harness/game_facts.h"

namespace {

struct Cell {
    int row, column;
};

// Moves in the order the rules try them, with the facing each one gives.
struct Move {
    const char *name;
    Direction direction;
    int row_step, column_step;
    int flags;
    float angle;
};
const Move MOVES[] = {
    {"right", RIGHT, 0, +1, 0, 0.0f},
    {"left", LEFT, 0, -1, ALLEGRO_FLIP_HORIZONTAL, 0.0f},
    {"down", DOWN, +1, 0, 0, 1.57f},
    {"up", UP, -1, 0, ALLEGRO_FLIP_VERTICAL, 4.71f},
};

// Both players' keys, then Space.
const std::vector<int> PLAY_KEYS = [] {
    std::vector<int> keys;
    for (const KeyBinding *player_keys : {RIGHT_PLAYER_KEYS, LEFT_PLAYER_KEYS})
        for (Direction d : {RIGHT, LEFT, DOWN, UP})
            keys.push_back(player_keys[d].allegro);
    keys.push_back(ALLEGRO_KEY_SPACE);
    return keys;
}();

// Everything an operation may change: the game and the loop's values.
struct World {
    GameState game;
    double last_step_time;
    double last_anim_time;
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
    return same_board(a.board, b.board) && same_player(a.right_player, b.right_player) &&
           same_player(a.left_player, b.left_player);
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

int key_of(const Move &m, bool right_player)
{
    return (right_player ? RIGHT_PLAYER_KEYS : LEFT_PLAYER_KEYS)[m.direction].allegro;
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
    for (const Player *p : {&w.game.right_player, &w.game.left_player}) {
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
    if (pickups + w.game.right_player.score + w.game.left_player.score != PICKUP_TOTAL)
        return "pickups on the board and the scores do not add up to " +
               std::to_string(PICKUP_TOTAL);
    if (w.anim_frame < 0 || w.anim_frame >= ANIM_FRAMES)
        return "animation frame " + std::to_string(w.anim_frame);
    return "";
}

std::string check_player_step(const Player &before, const Player &after, const Board &board,
                              const ALLEGRO_KEYBOARD_STATE &keys, bool right_player)
{
    const char *who = right_player ? "right player" : "left player";
    for (const Move &m : MOVES) {
        int row = before.row + m.row_step, column = before.column + m.column_step;
        if (!al_key_down(&keys, key_of(m, right_player)) || !open_cell(board, row, column))
            continue;
        // The first held key with an open cell is the move.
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

std::string check_step(const World &before, const World &after, const ALLEGRO_KEYBOARD_STATE &keys,
                       double reading, double per_reading)
{
    bool due = reading > before.last_step_time + STEP_INTERVAL;
    if (!due) {
        if (!same_game(before.game, after.game) || after.last_step_time != before.last_step_time)
            return "a step that was not due changed the game or the clock";
        return "";
    }
    // A fresh reading, taken after the moves.
    if (after.last_step_time != reading + per_reading)
        return "the movement clock holds " + std::to_string(after.last_step_time) +
               ", not the fresh reading";
    if (!same_board(before.game.board, after.game.board))
        return "stepping changed the board";
    std::string broken = check_player_step(before.game.right_player, after.game.right_player,
                                           before.game.board, keys, true);
    if (broken.empty())
        broken = check_player_step(before.game.left_player, after.game.left_player,
                                   before.game.board, keys, false);
    return broken;
}

std::string check_animation(const World &before, const World &after, double reading,
                            double per_reading)
{
    bool due = reading >= before.last_anim_time + ANIM_INTERVAL;
    if (!same_game(before.game, after.game))
        return "the animation changed the game";
    if (!due)
        return after.anim_frame == before.anim_frame && after.last_anim_time == before.last_anim_time
                   ? ""
                   : "an animation step that was not due changed the frame or its clock";
    if (after.anim_frame != (before.anim_frame + 1) % ANIM_FRAMES)
        return "frame " + std::to_string(before.anim_frame) + " was followed by " +
               std::to_string(after.anim_frame);
    if (after.last_anim_time != reading + per_reading)
        return "the animation clock holds no fresh reading";
    return "";
}

std::string check_collect(const World &before, const World &after)
{
    const GameState &b = before.game, &a = after.game;
    if (a.right_player.row != b.right_player.row || a.right_player.column != b.right_player.column ||
        a.left_player.row != b.left_player.row || a.left_player.column != b.left_player.column)
        return "collecting moved a player";
    const Player &right = b.right_player, &left = b.left_player;
    bool right_takes = b.board[right.row][right.column] == TILE_PICKUP;
    bool shared = right.row == left.row && right.column == left.column;
    bool left_takes = b.board[left.row][left.column] == TILE_PICKUP && !shared;
    if (a.right_player.score != right.score + right_takes ||
        a.left_player.score != left.score + left_takes)
        return "scores went from " + std::to_string(right.score) + "/" +
               std::to_string(left.score) + " to " + std::to_string(a.right_player.score) + "/" +
               std::to_string(a.left_player.score) + " (right/left)";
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
    for (const Player *p : {&a.right_player, &a.left_player})
        if (a.board[p->row][p->column] == TILE_PICKUP)
            return "a pickup left under a player at " + describe(*p);
    return "";
}

std::string check_restart_step(const World &before, const World &after,
                               const ALLEGRO_KEYBOARD_STATE &keys, const GameState &fresh)
{
    int taken = before.game.right_player.score + before.game.left_player.score;
    bool restart = taken == PICKUP_TOTAL && al_key_down(&keys, ALLEGRO_KEY_SPACE);
    const GameState &expected = restart ? fresh : before.game;
    if (!same_game(after.game, expected))
        return restart ? "Space at the end did not give a fresh game"
                       : "the restart check changed a game it should have left alone";
    if (after.last_step_time != before.last_step_time ||
        after.last_anim_time != before.last_anim_time || after.anim_frame != before.anim_frame)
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
    reset_game();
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
                    (chance(random) < 0.5 ? game.right_player : game.left_player).score++;
                }
            }
        }
        for (Player *p : {&game.right_player, &game.left_player}) {
            Cell cell = open[random() % open.size()];
            p->row = cell.row;
            p->column = cell.column;
            const Move &facing = MOVES[random() % 4];
            p->flags = facing.flags;
            p->angle = facing.angle;
            collect_pickups();
        }
    }
    w->game = game;
    w->last_step_time = chance(random);
    w->last_anim_time = chance(random);
    w->anim_frame = (int)(random() % ANIM_FRAMES);
}

// Often the previous snapshot again, as when keys stay held; otherwise a new
// one, sometimes with keys that mean nothing to the game.
void random_snapshot(std::mt19937 &random, ALLEGRO_KEYBOARD_STATE *keys)
{
    if (random() % 2 == 0)
        return;
    *keys = ALLEGRO_KEYBOARD_STATE{};
    for (int key : PLAY_KEYS)
        if (random() % 3 == 0)
            set_key_down(keys, key);
    if (random() % 4 == 0)
        set_key_down(keys, 1 + (int)(random() % (ALLEGRO_KEY_MAX - 1)));
}

// Moves the clock on by a step of some size; some land exactly one interval
// after either clock's last reading, where the two clocks differ.
void random_clock_step(std::mt19937 &random, const World &w)
{
    switch (random() % 8) {
    case 0: break;
    case 1: fake_time += 0.03; break;
    case 2: fake_time += STEP_INTERVAL; break;
    case 3: fake_time += 0.25; break;
    case 4: fake_time += 1.5; break;
    case 5: fake_time = std::nextafter(fake_time, 1e9); break;
    case 6: fake_time = std::max(fake_time, w.last_step_time + STEP_INTERVAL); break;
    case 7: fake_time = std::max(fake_time, w.last_anim_time + ANIM_INTERVAL); break;
    }
}

// How much of the rules the games reached, so that no check goes unasked.
struct Reached {
    int moves = 0;
    int pickups_taken = 0;
    int passes_at_the_end = 0;
    int restarts = 0;
};

World current(const World &loop)
{
    World w = loop;
    w.game = game;
    return w;
}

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
    World loop;
    random_state(random, &loop);
    fake_time = std::max(loop.last_step_time, loop.last_anim_time);
    const double readings[] = {0.0, 0.0, 0.001, 0.07};
    fake_time_per_reading = readings[random() % 4];
    const double per_reading = fake_time_per_reading;
    ALLEGRO_KEYBOARD_STATE keys{};

    std::string broken = judged(-1, "the random state", "", loop);
    for (int pass = 0; pass < passes && broken.empty(); pass++) {
        random_snapshot(random, &keys);
        random_clock_step(random, loop);

        World before = current(loop);
        double reading = fake_time;
        step_players(&keys, &loop.last_step_time);
        World after = current(loop);
        broken = judged(pass, "step_players",
                        check_step(before, after, keys, reading, per_reading), after);
        reached->moves += !same_game(before.game, after.game);

        before = after;
        reading = fake_time;
        advance_animation(&loop.anim_frame, &loop.last_anim_time);
        after = current(loop);
        if (broken.empty())
            broken = judged(pass, "advance_animation",
                            check_animation(before, after, reading, per_reading), after);

        before = after;
        collect_pickups();
        after = current(loop);
        if (broken.empty())
            broken = judged(pass, "collect_pickups", check_collect(before, after), after);
        reached->pickups_taken += !same_board(before.game.board, after.game.board);
        reached->passes_at_the_end += game_over();

        before = after;
        check_restart(&keys);
        after = current(loop);
        if (broken.empty())
            broken = judged(pass, "check_restart",
                            check_restart_step(before, after, keys, fresh), after);
        reached->restarts += before.game.right_player.score + before.game.left_player.score ==
                                 PICKUP_TOTAL &&
                             !game_over();
    }
    return broken;
}

TEST(RandomPlay, EveryOperationDoesWhatItMayAndNothingElse)
{
    reset_game();
    const GameState fresh = game;

    const char *replay = getenv("DROMELKA_SEED");
    const char *games_wanted = getenv("DROMELKA_GAMES");
    const unsigned first_seed = replay ? (unsigned)strtoul(replay, NULL, 10) : 1;
    const unsigned games = replay ? 1 : games_wanted ? (unsigned)strtoul(games_wanted, NULL, 10) : 300;

    Reached reached;
    for (unsigned seed = first_seed; seed < first_seed + games; seed++) {
        std::string broken = play_one_game(seed, 400, fresh, &reached);
        fake_time_per_reading = 0.0;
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
