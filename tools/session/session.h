// A session of two games over the network, headless, on a clock of its own
// (session_clock.h): the host's Link, Match and Sight and the joiner's, real
// sockets on loopback, the virtual relay between them, each machine passing
// sixty times a second at a moment of its own, as the frame loop does
// (serve_link, run_match, look, send_link). Games follow one another, with
// Space, pauses and stalls as the plan says; what each screen showed is
// watched as it goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "computer/level.h"
#include "virtual_relay.h"

enum Machine { HOST, JOINER, MACHINES };

// P at a machine, and again after the seconds (at the other machine when
// `other_ends`).
struct PlannedPause {
    double at;
    double seconds;
    Machine by;
    bool other_ends;
};

// A machine makes no pass for the seconds: a laptop's lid, a busy disk.
struct PlannedStall {
    double at;
    double seconds;
    Machine which;
};

struct SessionPlan {
    double seconds;             // of the session's clock after the join
    RelayImpairment link;
    Level level;
    uint64_t seed;
    double space_after_end;     // Space this long after a machine shows the end
    std::vector<PlannedPause> pauses;
    std::vector<PlannedStall> stalls;
};

// What a machine's screen showed, pass by pass.
struct ScreenWatch {
    long pictures;
    long jumps[6];              // the other player's moves between two pictures: [cells], 5+ last
    long scores_back;           // a score lower than the picture before, in one game
    long coins_back;            // a coin on a cell the picture before showed empty, in one game
    long ends_unsure;           // the end texts over a game whose end is not confirmed
    long ends_shown;            // games whose end texts came
    long new_games;
    std::vector<float> lag_steps;   // the other machine's steps less those shown of it
    std::vector<float> own_waits;   // seconds between two steps of this machine's beyond the interval
};

struct SessionRecord {
    bool joined;
    std::string ended_early;    // why a link gave up, "" when none did
    long steps[MACHINES];
    long corrections[MACHINES];
    long dropped[MACHINES];     // datagrams and messages turned away
    bool desync;
    bool same_game;             // the last step both checked has one checksum on both
    long checked_step;          // that step
    size_t log_most;            // the most steps a machine's log held
    ScreenWatch screens[MACHINES];
    // After each stall: the seconds from its end until the two step within
    // one step of each other for good (within the next ten seconds), and
    // the most steps apart after that second.
    std::vector<double> stall_recovery;
    long apart_after_recovery;
    // The program's resident memory once joined and at the end, KiB.
    long resident_kib_start;
    long resident_kib_end;
    // The heap in use then, KiB, the watch's own samples among it.
    long heap_kib_start;
    long heap_kib_end;
};

SessionRecord play_session(const SessionPlan &plan);

// A plan as the tests and the benchmark draw them: an evening of games with
// a pause every few minutes and, when asked, a stall.
SessionPlan evening_plan(double seconds, const RelayImpairment &link, uint64_t seed, bool stalls);
