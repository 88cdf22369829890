// The link between the two machines of a game over the network, on the
// ENet library: one peer, small packets. Each pass it takes what came into
// the remote seat's inbox and the match's pause, and sends this machine's
// commands; it watches that both games stay the same, and says on the
// board and on stderr what goes wrong.
//
// The host listens on its UDP port and plays the right side; the machine
// that joins plays the left. That port is a door anyone can knock on: the
// link's door (door.cpp) lets through only what the game expects.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "match/match.h"
#include "network/address.h"
#include "network/net_clock.h"
#include "network/pace.h"
#include "network/protocol.h"

enum LinkState {
    LINK_HOSTING,   // waiting for the other player
    LINK_PLAYING,
    LINK_LEFT,      // the other player quit, or went silent for good
    LINK_DESYNC,    // the two games differ: the game stops
};

// Nothing heard from the other machine this long: both games stand still
// and say they wait for it.
constexpr double WAIT_NOTICE_SECONDS = 0.5;
// Nothing heard this long: the other player is gone.
constexpr double GONE_SECONDS = 10.0;
// How long a joining machine waits for the host's answer.
constexpr double JOIN_SECONDS = 1.0;

// Two channels: the steps, unreliable, as each message carries every
// command not yet acknowledged; and the rare news that must arrive (bye,
// the games differ), reliable.
enum { CHANNEL_STEPS, CHANNEL_NEWS, CHANNELS };

// The game's commands, for the file written when the games differ.
struct LoggedStep {
    SeatCommand asked[SIDES];
    uint32_t checksum;  // of the game after the step
};

// What the door lets in and turns away, and whom it serves.
struct Door {
    bool hosting;
    bool player_known;
    ENetAddress player;   // the one machine the game plays with
    int port;             // the game's port, for the answers to lookers
    bool open;            // no player yet
    bool candidate_known; // before a player: the machine that knocked last,
    ENetAddress candidate;  // whose answers to the library's handshake go in
    bool player_heard;    // the player sent a message of the game: it plays
    bool told_full;       // a joiner: the host said the game is full
    bool told_over;       // ... or that its game is over, its other player gone
    bool over;            // the host's game is over: no one can join it
    long dropped;         // datagrams turned away
    double last_answer;   // when a looker or a latecomer was last answered
    int answers_in_second;
};

struct Link {
    ENetHost *host;
    ENetPeer *peer;
    Door door;
    LinkState state;
    Side own;
    double joined_at;          // the link's own clock, see link_seconds
    double last_heard;
    bool heard;                // a message came from the other machine
    double standing_since;     // the match stands still for the other's commands since
    bool waiting_said;         // "waiting for the other machine" said, until it answers
    // What the other machine said last.
    long acknowledged;         // of our commands, through
    long their_steps;          // steps it had played
    double their_since;        // seconds since the last of them when it said so
    double their_steps_at;     // when that came, on the link's clock; 0 before it did
    uint32_t their_sent_ms;    // its clock when it sent its last message
    double their_sent_heard_at;  // when that came; 0 before any
    RoundTrips round_trips;
    long their_check_step;     // a step it checked, -1 none, and its checksum
    uint32_t their_checksum;
    // This machine's steps as the link saw them, for the pace.
    long own_steps_seen;
    double own_step_seen_at;
    // What this machine sent last.
    double sent_at;
    long sent_decided;
    int sent_pause;
    // The steps both machines played on both commands, checked and logged
    // (checks.cpp): those of the game under way, from its first step on,
    // so that a session of any length keeps one game's worth.
    long checked_through;
    long log_first;            // the step of log[0]
    std::vector<LoggedStep> log;
    long desync_step;
    std::string commands_file;
    // The host's board while it waits: this machine's addresses, looked
    // up now and then rather than every pass.
    std::vector<std::string> hosting_lines;
    double hosting_lines_at;
    // For the benchmark and the note: what went over the wire.
    long messages_dropped;     // read and found wrong
};

// Starts the library once for the program.
bool start_network();

// The host: listens on the port for the one player (on any free port for
// port 0; door.port says which). False, with why.
bool open_host(Link *link, int port, std::string *why);

enum JoinOutcome {
    JOIN_PLAYING,
    JOIN_NO_ANSWER,     // nothing answered within JOIN_SECONDS
    JOIN_FULL,          // the host has its player
    JOIN_OVER,          // the host's game is over: its other player left
    JOIN_OTHER_VERSION, // the host plays another version of the game
    JOIN_FAILED,        // the network could not be used at all
};

// The joining machine: connects to the host and waits for its answer.
// With JOIN_OTHER_VERSION, *their_version says which, when known.
JoinOutcome join_host(Link *link, const ENetAddress *address, int *their_version);

// Each pass, before the match runs: what came in, into the remote seat's
// inbox and the match's pause; the other machine joined or gone; the
// checks of both games. `now` is the match's clock, for the pause.
void serve_link(Link *link, Match *match, double now);

// Each pass, after the match ran: this machine's news, when there is any
// or a while went by.
void send_link(Link *link, const Match *match);

// Whether the match plays on: not once the games differ or the other
// player left.
bool link_lets_play(const Link *link);

// The lines the board shows for the link's state, in Polish; none while
// all is well. Said on stderr once each too.
std::vector<std::string> link_notice(const Link *link);

// The other machine is there: the host welcomed it, or it answered the
// join. (For the link's own files.)
void meet(Link *link, ENetPeer *peer);

// Says goodbye to the other machine, when there is one, says on stderr how
// many datagrams were turned away, and closes.
void close_link(Link *link);
