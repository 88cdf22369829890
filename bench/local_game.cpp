// The same game on one machine: one match, the computer at both sides (its
// two seeds the network game's), passing at 60 a second on the steady
// clock, with the same watch. What the network adds is measured against
// it: the key's way to its step and the processor time.

#include <chrono>
#include <thread>

#include "net_record.h"
#include "net_watch.h"
#include "thread_clock.h"

constexpr double PASS_SECONDS = 1.0 / 60;
constexpr double GAME_SECONDS_MAX = 240;

static double steady_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

GameRecord play_local_game(const GamePlan &plan)
{
    GameRecord record = {};
    record.plan = plan;
    record.desync_step = -1;
    double cpu_at_start = thread_cpu_seconds();
    double start = steady_seconds();
    Match match;
    start_match(&match, computer_seat(LEVEL_NORMAL, plan.right_seed),
                computer_seat(LEVEL_NORMAL, plan.left_seed));
    match.step_clock = Clock{start};
    match.anim_clock = Clock{start};
    MatchWatch watch;
    start_watch(&watch, plan.seed ^ 1);
    const KeyInput no_keys = {};
    double next_pass = start + plan.host_phase;
    double now = start;
    while (watch.over_at < 0 && now < start + GAME_SECONDS_MAX) {
        double wait = next_pass - steady_seconds();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        now = steady_seconds();
        MatchPass pass = run_match(&match, &no_keys, now);
        watch_pass(&watch, &match, &pass, now);
        next_pass += PASS_SECONDS;
        while (next_pass <= now)
            next_pass += PASS_SECONDS;
    }
    end_watch(&watch, now);
    record.finished = watch.over_at >= 0;
    MachineRecord *out = &record.machines[MACHINE_HOST];
    out->play_seconds = play_seconds(&watch, now);
    out->steps = watch.steps_at_over;
    out->key_to_move = watch.key_to_move;
    out->stall_seconds = watch.stall_seconds;
    out->stalls = watch.stalls;
    out->passes = watch.passes;
    out->late_passes = watch.late_passes;
    out->longest_gap = watch.longest_gap;
    out->longest_gap_ended = watch.longest_gap_ended;
    record.score[RIGHT_SIDE] = match.game.players[RIGHT_SIDE].score;
    record.score[LEFT_SIDE] = match.game.players[LEFT_SIDE].score;
    release_match(&match);
    record.cpu_seconds = thread_cpu_seconds() - cpu_at_start;
    record.wall_seconds = steady_seconds() - start;
    return record;
}
