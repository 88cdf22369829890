// Random play of the built game in a private Xvfb for a given time:
// soak [--seconds S] [--seed N] [--warm-up S] [--growth-limit MIB] [--still-limit S]
//
// The game runs on a desktop (openbox), where F11 and Alt+Enter switch it
// to full screen and back. Both players press and release their keys at
// random, often several at once, Space comes now and then, one of the two
// switches about twice a second, and the pointer wanders over the window.
// Every half second the window's picture is read back and every second the
// game's resident memory (VmRSS), taken while the game is in its window, so
// that the samples are of one size of picture. Fails when the game dies,
// when its picture stands still for too long while keys are pressed, when
// its memory grows after the warm-up by more than the limit, or when Escape
// does not end it with code 0. The seed it prints replays the same random play.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "running_game.h"
#include "session.h"
#include "window_manager.h"
#include "x_display.h"

namespace {

constexpr double TICK_SECONDS = 0.05;
constexpr double PICTURE_EVERY = 0.5;
constexpr double MEMORY_EVERY = 1.0;
// Memory is judged by its floor: the least of the samples of a stretch,
// against the floor of the warm-up's second half (the first is the game
// still setting up). Now and then a sample sees the game hold a picture's
// buffer more (800 by 600 by 4 bytes), freed a moment later, and on a busy
// machine several in a row may. A leak raises the floor; a buffer held for
// a while does not. The warm-up's half may have few samples: full screen
// may have taken much of its time.
constexpr size_t FLOOR_OF = 10;
constexpr size_t WARM_FLOOR_AT_LEAST = 3;
constexpr double MEMORY_JUDGED_FROM = 40;

struct Options {
    double seconds = 60;
    std::optional<unsigned long> seed;
    std::optional<double> warm_up;
    double growth_limit_mib = 2.0;
    double still_limit = 5.0;
};

struct MemorySample {
    double seconds;  // since the start of play
    long kib;
};

struct Figures {
    std::vector<std::pair<std::string, int>> presses = {
        {"right player", 0}, {"left player", 0}, {"Space", 0}, {"full screen", 0}};
    size_t most_held = 0;
    int pointer_moves = 0;
    int switches_seen = 0;  // the window's width changed between two looks
    int pictures = 0;
    int picture_changes = 0;
    double longest_still = 0;
    std::vector<MemorySample> memory;
};

class RandomHands {
public:
    RandomHands(GameSession &game, unsigned long seed) : game_(game), rng_(seed) {}

    double chance() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    // One player's hand: lets go of keys, or presses one more.
    void play_keys(const KeyBinding (&keys)[4], int *presses)
    {
        std::vector<Key> held, free;
        for (const KeyBinding &key : keys)
            (held_.count(key.keysym) ? held : free).push_back(key.keysym);
        if (!held.empty() && chance() < 0.4) {
            std::shuffle(held.begin(), held.end(), rng_);
            held.resize(between(1, int(held.size())));
            for (Key key : held)
                let_go(key);
        } else if (held.size() < 3) {
            press(free[between(0, int(free.size()) - 1)]);
            ++*presses;
        }
    }

    void press(Key key)
    {
        game_.hold(key);
        held_.insert(key);
    }
    void let_go(Key key)
    {
        game_.let_go(key);
        held_.erase(key);
    }
    size_t held() const { return held_.size(); }

    // Keys pressed together now and then and let go a moment later, as a
    // person taps Space or F11: one of the choices, with the given chance a
    // call while none is down.
    struct Tap {
        std::vector<Key> down;  // empty between taps
        double until = 0;
    };
    void tap(Tap *tap, double chance_a_call, const std::vector<std::vector<Key>> &choices,
             double now, int *presses)
    {
        if (tap->down.empty() && chance() < chance_a_call) {
            tap->down = choices[between(0, int(choices.size()) - 1)];
            for (Key key : tap->down)
                press(key);
            ++*presses;
            tap->until = now + 0.05 + 0.25 * chance();
        } else if (!tap->down.empty() && now >= tap->until) {
            for (Key key : tap->down)
                let_go(key);
            tap->down.clear();
        }
    }

private:
    GameSession &game_;
    std::mt19937_64 rng_;
    std::set<Key> held_;
};

Ending play(GameSession &game, unsigned long seed, const Options &options, Figures *figures)
{
    RandomHands hands(game, seed);
    const auto started = std::chrono::steady_clock::now();
    double next_picture = 0, next_memory = 0, last_change = 0;
    Picture last_picture;
    int x = WINDOW_WIDTH / 2, y = WINDOW_HEIGHT / 2;
    RandomHands::Tap space, full_screen;
    int last_width = 0;
    for (double now; (now = seconds_since(started)) < options.seconds;) {
        char when[64];
        snprintf(when, sizeof when, "by itself after %.1f s of play", now);
        check_running(game, when);
        if (hands.chance() < 0.3)
            hands.play_keys(RIGHT_PLAYER_KEYS, &figures->presses[0].second);
        if (hands.chance() < 0.3)
            hands.play_keys(LEFT_PLAYER_KEYS, &figures->presses[1].second);
        hands.tap(&space, 0.02, {{XK_space}}, now, &figures->presses[2].second);
        hands.tap(&full_screen, 0.2, {F11_CHORD.keysyms, ALT_ENTER_CHORD.keysyms}, now,
                  &figures->presses[3].second);
        figures->most_held = std::max(figures->most_held, hands.held());

        x = std::clamp(x + hands.between(-40, 40), 0, WINDOW_WIDTH - 1);
        y = std::clamp(y + hands.between(-40, 40), 0, WINDOW_HEIGHT - 1);
        move_pointer(game.window(), x, y);
        figures->pointer_moves++;

        if (now >= next_picture) {
            Picture picture = capture(game.window());
            figures->pictures++;
            if (!(picture == last_picture)) {
                figures->picture_changes++;
                last_picture = std::move(picture);
                last_change = now;
            }
            figures->longest_still = std::max(figures->longest_still, now - last_change);
            if (now - last_change > options.still_limit) {
                char problem[160];
                snprintf(problem, sizeof problem,
                         "the window showed the same picture for %.1f s while keys were "
                         "pressed (after %.0f s of play)",
                         now - last_change, now);
                throw GameError(problem);
            }
            next_picture += PICTURE_EVERY;
        }
        int width, height;
        window_size(game.window(), &width, &height);
        if (width != last_width) {
            figures->switches_seen += last_width != 0;
            last_width = width;
        }
        if (now >= next_memory && width == WINDOW_WIDTH && height == WINDOW_HEIGHT) {
            long kib = resident_kib(game.process().pid);
            if (kib < 0)
                throw GameError("the game's memory cannot be read");
            figures->memory.push_back({now, kib});
            // From this sample on: samples skipped in full screen are not
            // made up in a burst.
            next_memory = now + MEMORY_EVERY;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(TICK_SECONDS));
    }
    return quit_with_escape(game, 30);
}

double least(const std::vector<long> &values)
{
    return *std::min_element(values.begin(), values.end());
}

std::string mib(double kib)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f MiB", kib / 1024);
    return text;
}

// Prints the memory figures; returns the problem, if any.
std::string judge_memory(const Figures &figures, double warm_up, double limit_mib)
{
    const std::vector<MemorySample> &samples = figures.memory;
    std::vector<long> warm, after;
    for (const MemorySample &sample : samples) {
        if (sample.seconds > warm_up)
            after.push_back(sample.kib);
        else if (sample.seconds > warm_up / 2)
            warm.push_back(sample.kib);
    }
    char text[200];
    if (warm.size() < WARM_FLOOR_AT_LEAST || after.size() < FLOOR_OF) {
        snprintf(text, sizeof text, "too few memory samples (%zu) for a warm-up of %.0f s",
                 samples.size(), warm_up);
        return text;
    }
    double at_warm_up = least(warm);
    double end = least(std::vector<long>(after.end() - FLOOR_OF, after.end()));
    long peak = 0;
    for (const MemorySample &sample : samples)
        peak = std::max(peak, sample.kib);
    double growth = end - at_warm_up;
    printf("  resident memory: start %s, floor after warm-up (%.0f s) %s, floor at the end %s, "
           "peak %s; %zu samples\n",
           mib(samples[0].kib).c_str(), warm_up, mib(at_warm_up).c_str(), mib(end).c_str(),
           mib(peak).c_str(), samples.size());
    printf("  growth after warm-up: %+.1f MiB (limit %.1f MiB)\n", growth / 1024, limit_mib);
    if (growth > limit_mib * 1024) {
        // Every sample, to tell a steady climb (a leak) from a few high ones.
        printf("  samples (s: MiB):");
        for (const MemorySample &sample : samples)
            printf(" %.0f: %.1f", sample.seconds, sample.kib / 1024.0);
        printf("\n");
        snprintf(text, sizeof text,
                 "resident memory grew by %.1f MiB after the warm-up, more than %.1f MiB",
                 growth / 1024, limit_mib);
        return text;
    }
    return "";
}

bool parse_options(int argc, char **argv, Options *options)
{
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return false;
        const std::string name = argv[i];
        std::istringstream value(argv[i + 1]);
        if (name == "--seconds")
            value >> options->seconds;
        else if (name == "--seed")
            value >> options->seed.emplace();
        else if (name == "--warm-up")
            value >> options->warm_up.emplace();
        else if (name == "--growth-limit")
            value >> options->growth_limit_mib;
        else if (name == "--still-limit")
            value >> options->still_limit;
        else
            return false;
        if (value.fail() || !value.eof())
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse_options(argc, argv, &options)) {
        fprintf(stderr,
                "usage: %s [--seconds S (60)] [--seed N (replays a run)]\n"
                "       [--warm-up S (a quarter of the run, at most 60)]\n"
                "       [--growth-limit MIB (2)] [--still-limit S (5)]\n",
                argv[0]);
        return 2;
    }
    std::random_device device;
    const unsigned long seed = options.seed ? *options.seed : device();
    const double warm_up = options.warm_up ? *options.warm_up : std::min(60.0, options.seconds / 4);
    Figures figures;

    printf("soak: %.0f s of random play, seed %lu\n", options.seconds, seed);
    fflush(stdout);
    std::optional<Ending> ending;
    std::string failure, game_stderr;
    try {
        WindowManager desktop;
        GameStart start;
        // The allocator's own threshold for giving big blocks back to the
        // system moves up after the first such block is freed; from then on
        // the pictures' buffers, freed at every switch, stay in its heap at
        // levels that hang on the order of the switches (seen as steps of
        // 2 to 5 MiB either way, with no leak). At a fixed threshold a freed
        // buffer goes back, and the memory read is what the game holds.
        start.command_prefix = {"env", "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072"};
        start.window_seconds = 60;
        start.focus = FOCUS_BY_WINDOW_MANAGER;
        GameSession game(start);
        try {
            ending = play(game, seed, options, &figures);
        } catch (...) {
            game_stderr = stderr_of(game.process());
            throw;
        }
        game_stderr = stderr_of(game.process());
    } catch (const std::exception &problem) {
        failure = problem.what();
    }

    int total = 0;
    std::string each;
    for (const auto &[who, count] : figures.presses) {
        total += count;
        each += (each.empty() ? "" : ", ") + who + " " + std::to_string(count);
    }
    printf("  key presses: %d (%s); at most %zu keys held at once\n", total, each.c_str(),
           figures.most_held);
    printf("  pointer moves: %d\n", figures.pointer_moves);
    printf("  switches between the window and full screen seen: %d\n", figures.switches_seen);
    printf("  pictures read: %d, of which changed: %d; longest still: %.1f s (limit %.1f s)\n",
           figures.pictures, figures.picture_changes, figures.longest_still,
           options.still_limit);
    if (ending) {
        std::ostringstream code;
        code << *ending;
        printf("  after Escape: %s\n", code.str().c_str());
        // Growth is judged by floors of samples a second apart, those of the
        // warm-up's second half and the last ten: a shorter run has
        // too few and is judged on the rest alone, and says so.
        if (options.seconds >= MEMORY_JUDGED_FROM)
            failure = judge_memory(figures, warm_up, options.growth_limit_mib);
        else
            printf("  resident memory: not judged in a run of less than %.0f s\n",
                   MEMORY_JUDGED_FROM);
        // The switches are part of what is soaked: a run in which the
        // window never changed size has not tried them.
        if (failure.empty() && figures.presses[3].second >= 10 && figures.switches_seen == 0)
            failure = "full screen was pressed " + std::to_string(figures.presses[3].second) +
                      " times and the window never changed size";
        if (failure.empty() && !(ending->exited && ending->code == 0))
            failure = "the game ended with " + code.str() + " after Escape";
    }
    if (!failure.empty()) {
        printf("soak: FAILED: %s (replay with --seed %lu)\n", failure.c_str(), seed);
        if (!game_stderr.empty())
            printf("the game's stderr:\n%s\n", game_stderr.c_str());
        return 1;
    }
    printf("soak: passed\n");
    return 0;
}
