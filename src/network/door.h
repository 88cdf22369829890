// The door of the game's UDP port: every datagram that reaches the port is
// judged here before the library reads it. The library reads only what
// comes from the one player (and, before there is one, from whoever knocks
// to join); a machine looking for games is answered; a latecomer is told
// the game is full, a few times a second at most; everything else is
// dropped and counted, never printed one by one.
#pragma once

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>

#include "network/link.h"

// Datagrams longer than any the game's connection carries are dropped
// before anything is read of them.
constexpr size_t DATAGRAM_MAX = 1200;

// Answers to lookers and latecomers, a second at most.
constexpr int ANSWERS_A_SECOND = 4;

enum Verdict {
    LET_IN,          // the library reads it
    DROP,            // counted, and gone
    ANSWER_HOSTING,  // a machine looks for games: tell it this one
    ANSWER_FULL,     // a latecomer wants to join: tell it the game is full
    ANSWER_OVER,     // ... or that it is over, its other player gone
    TAKE_PLACE,      // one knocks to join whose place a player holds that never played
    HEARD_FULL,      // the host says its game is full
    HEARD_OVER,      // the host says its game is over
};

// What to do with a datagram from the address at the time (seconds).
Verdict judge_datagram(Door *door, const ENetAddress *from, const uint8_t *data, size_t size,
                       double now);

// Puts the door in front of the host's socket.
void hang_door(ENetHost *host);

// enet_host_service through the door, whose state it is handed.
int service_through_door(ENetHost *host, Door *door, ENetEvent *event, enet_uint32 timeout_ms);
