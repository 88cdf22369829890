// What the two machines say to each other, byte by byte, and what a game on
// the network answers to anyone else. Every message is checked whole before
// any of it is used: its size against the largest the game sends and
// against what its header says, its kind and version, and every number in
// it against the bounds the game can use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/match.h"

// The game's own UDP port, unless --port names another.
constexpr int DEFAULT_PORT = 29190;

// Raised whenever a message changes; two machines must speak the same.
// Version 2: a game over may be told apart from a full one, and a pause of
// any age is read (version 1 refused every message once the last pause lay
// more than STEP_WINDOW steps back, about a hundred seconds into a session).
// The steps message also times the round trip for the pace.
constexpr int PROTOCOL_VERSION = 2;

// The largest message either machine sends, and so the largest that is
// read: anything longer is dropped unread.
constexpr size_t MESSAGE_MAX = 96;

// Commands a message carries: those the other machine has not said it has,
// the newest last, so that one lost message costs nothing.
constexpr int COMMANDS_MAX = 32;

enum MessageKind {
    // Between the two machines, inside the library's connection.
    MESSAGE_STEPS = 1,   // commands, acknowledgement, pace, checksum, pause
    MESSAGE_BYE = 2,     // the game is quitting
    MESSAGE_DESYNC = 3,  // the checksums of a step differed
    // To and from machines outside the game, as plain datagrams.
    MESSAGE_LOOKING = 16,  // a machine looks for games on its network
    MESSAGE_HOSTING = 17,  // a host answers it
    MESSAGE_FULL = 18,     // a host answers a machine that tries to join a full game
    MESSAGE_OVER = 19,     // ... or a game whose other player left: no one can join it
};

// Why a host ends a connection, sent with the library's disconnect.
enum Farewell {
    FAREWELL_QUIT = 1,
    FAREWELL_VERSION = 2,  // with the host's version in the bits above
};

struct StepsMessage {
    long first_step;                    // of the first command carried
    int count;                          // 0..COMMANDS_MAX
    SeatCommand commands[COMMANDS_MAX];
    long acknowledged;                  // the receiver's commands the sender has, through; -1 none
    long steps_played;                  // by the sender when it sent this
    int since_step_ms;                  // since the last of them, 0..65535
    long checked_step;                  // a step both played on both commands; -1 none
    uint32_t checksum;                  // of the game after it
    PauseOrder pause;
    // The round trip, timed without the library: the sender's clock when
    // it sent this, and the other's clock as of now reckoned from the
    // other's last message and how long ago it came (0 for none).
    uint32_t sent_ms;
    uint32_t echo_ms;
};

struct HostingMessage {
    int port;
    bool open;  // waiting for a player, not yet full
};

// A message as read: its kind and, for those that carry one, its content.
struct Message {
    MessageKind kind;
    int version;
    StepsMessage steps;
    long desync_step;
    HostingMessage hosting;
};

// Steps are sent as 32 bits; a step number read must lie in this window
// around what the reader expects (read_message's `near`, the steps it has
// played), or the message is dropped: far more than the match keeps or
// plays ahead (100 s of steps), far less than the numbers sent can hold.
// The one step that may lie further back is the pause's: the game stands
// after that many steps, however long ago it was ordered, so it is read
// from 0 up to the window's end.
constexpr long STEP_WINDOW = 1 << 10;

enum ReadResult {
    READ_OK,
    READ_TOO_LONG,       // longer than any message of the game
    READ_MALFORMED,      // too short, or its length not what its header says
    READ_UNKNOWN,        // a kind the game does not send
    READ_OTHER_VERSION,  // well formed, but of another version of the game
    READ_OUT_OF_BOUNDS,  // a number the game cannot use
};

// Reads a message; `near` is the step the reader is at, for the bounds of
// the step numbers. With READ_OTHER_VERSION the kind and version are read.
ReadResult read_message(const uint8_t *data, size_t size, long near, Message *message);

// Writes a message; returns its length, at most MESSAGE_MAX.
size_t write_steps(const StepsMessage *steps, uint8_t *out);
size_t write_bye(uint8_t *out);
size_t write_desync(long step, uint8_t *out);
size_t write_looking(uint8_t *out);
size_t write_hosting(const HostingMessage *hosting, uint8_t *out);
size_t write_full(uint8_t *out);
size_t write_over(uint8_t *out);

// The plain datagrams begin with this mark, which no message of the
// library's protocol can: a message of the game's to a machine outside it.
bool is_plain_datagram(const uint8_t *data, size_t size);

// A message written with another version number, for the tests' peer.
size_t write_version_probe(int version, uint8_t *out);

// FNV-1a over the whole game, the same on every machine.
uint32_t game_checksum(const GameState *game);
