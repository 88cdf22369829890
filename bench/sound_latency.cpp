// How long from the pass that takes a coin to its sound reaching the sound
// server: the game's start-up and passes with one walker taking a coin now
// and then, the server's sink recorded meanwhile, each sound's first
// sample found in the recording. The last coins are put within reach so
// that the end sound and the new game's are heard too. Prints the delay of
// the run's first sound alone, then of the rest.
//
// The recording's times are when each piece arrived here from the server,
// a few milliseconds after the server played it: the delays are upper
// bounds.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <csignal>
#include <unistd.h>

#include "board_search.h"
#include "private_sound.h"
#include "program/frame_loop.h"
#include "program/pacing.h"
#include "program/startup.h"
#include "walker.h"

constexpr int RATE = 44100;
constexpr int LOUD = 500;  // a sample this loud is sound, not silence

// The recording: every sample, and for each piece read, when it came and
// how many samples were in by then.
struct Ears {
    PulseTool recorder;
    std::thread reader;
    std::mutex lock;
    std::vector<int16_t> samples;
    std::vector<std::pair<double, size_t>> arrivals;
};

static void listen(Ears *ears, const std::string &server)
{
    ears->recorder = start_pulse_tool(server, {"parec", "--device=null.monitor", "--raw",
                                               "--format=s16le", "--rate=44100", "--channels=1",
                                               "--latency-msec=5"});
    ears->reader = std::thread([ears] {
        int16_t buffer[256];
        ssize_t got;
        while ((got = read(ears->recorder.output, buffer, sizeof buffer)) > 0) {
            double now = al_get_time();
            std::lock_guard<std::mutex> hold(ears->lock);
            ears->samples.insert(ears->samples.end(), buffer, buffer + got / 2);
            ears->arrivals.push_back({now, ears->samples.size()});
        }
    });
}

// When the first loud sample after the time `after` was played; -1 if none.
static double first_sound_after(Ears *ears, double after)
{
    std::lock_guard<std::mutex> hold(ears->lock);
    size_t from = 0;
    for (auto [time, count] : ears->arrivals)
        if (time < after)
            from = count;
    for (size_t i = from; i < ears->samples.size(); i++) {
        if (std::abs(ears->samples[i]) < LOUD)
            continue;
        for (auto [time, count] : ears->arrivals)
            if (count > i)
                return time - double(count - 1 - i) / RATE;
    }
    return -1;
}

struct Sounded {
    const char *what;
    double at;  // the pass that took the coin or restarted the game
};

// Takes every coin off the board but one nearest to the right player, as
// if the left player had taken them: the end comes with the next coin.
static void leave_one_coin(GameState *game)
{
    const Player *right = &game->players[RIGHT_SIDE];
    StepsTo steps;
    count_steps(game->board, right->row, right->column, steps);
    int kept_row = -1, kept_column = -1;
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            if (game->board[r][c] == TILE_PICKUP && steps[r][c] > 0 &&
                (kept_row < 0 || steps[r][c] < steps[kept_row][kept_column])) {
                kept_row = r;
                kept_column = c;
            }
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            if (game->board[r][c] == TILE_PICKUP && !(r == kept_row && c == kept_column)) {
                game->board[r][c] = TILE_EMPTY;
                game->players[LEFT_SIDE].score++;
            }
}

int main(int argc, char **argv)
{
    int coins = argc > 1 ? atoi(argv[1]) : 20;
    if (!getenv("PULSE_SERVER"))
        for (const auto &[name, value] : game_sound_environment(SOUND_PRIVATE))
            setenv(name.c_str(), value.c_str(), 1);
    Ears ears;
    listen(&ears, getenv("PULSE_SERVER"));

    FrameLoop loop = {};
    Match match;
    start_match(&match, keys_seat(1u << ARROW_KEYS), keys_seat(1u << LETTER_KEYS));
    Pacing pacing = {};
    if (!start_up(&loop, &match) || !start_pacing(&pacing, loop.display))
        return 1;
    GameState *game = &match.game;

    std::mt19937 random(1);
    std::vector<Sounded> sounded;
    double hold_until = al_get_time() + 0.3;
    bool left_one = false;
    while (sounded.size() < (size_t)coins + 2) {
        KeyInput keys = {};
        LoopKeys loop_keys = {};
        if (take_input(&loop, &keys, &loop_keys) != PASS_DONE)
            return 1;
        double now = al_get_time();
        if (now >= hold_until)
            keys.held[ARROW_KEYS] = walk_to_nearest_coin(game, RIGHT_SIDE, &random);
        // The last coin: the end sound, then a new game's.
        if (sounded.size() == (size_t)coins && !left_one) {
            leave_one_coin(game);
            left_one = true;
        }
        keys.space_held = game_over(game) && now >= hold_until;
        Happened happened = play_pass(&loop, &match, &keys, &loop_keys, now).happened;
        const char *what = happened.game_ended ? "the last coin and the end"
                           : happened.new_game ? "a new game"
                           : happened.took_coin[RIGHT_SIDE] ? "a coin"
                                                              : NULL;
        if (what) {
            sounded.push_back({what, now});
            // Quiet enough between two sounds to tell them apart.
            hold_until = now + (happened.game_ended ? 1.6 : 0.5);
        }
        wait_for_refresh(&pacing, loop.display);
    }
    while (al_get_time() < hold_until)
        wait_for_refresh(&pacing, loop.display);

    std::vector<double> later;
    double worst = 0;
    for (size_t i = 0; i < sounded.size(); i++) {
        double heard = first_sound_after(&ears, sounded[i].at);
        if (heard < 0) {
            printf("%s at %.3f s was never heard\n", sounded[i].what, sounded[i].at);
            return 1;
        }
        double delay_ms = 1000 * (heard - sounded[i].at);
        if (i == 0)
            printf("first sound of the run (%s): %.1f ms\n", sounded[i].what, delay_ms);
        else
            later.push_back(delay_ms);
        if (i + 2 >= sounded.size())
            printf("%s: %.1f ms\n", sounded[i].what, delay_ms);
        worst = std::max(worst, delay_ms);
    }
    std::sort(later.begin(), later.end());
    printf("the %zu sounds after the first: median %.1f ms, 99th percentile %.1f ms, the longest "
           "%.1f ms\n",
           later.size(), later[later.size() / 2], later[(later.size() - 1) * 99 / 100],
           later.back());
    printf("the longest of all: %.1f ms (goal: at most 50 ms) %s\n", worst,
           worst <= 50 ? "met" : "MISSED");
    kill(ears.recorder.pid, SIGTERM);
    ears.reader.join();
    stop_pulse_tool(&ears.recorder);
    return 0;
}
