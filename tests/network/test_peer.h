// The tests' peer: a small program on ENet that speaks the game's protocol
// (src/network/protocol.h) and does on purpose what a real game of this
// version never does, so that a test can watch the real game's answer.
#pragma once

// Listens on 127.0.0.1:port (0: any free port), prints "listening
// 127.0.0.1:PORT" first, and answers every machine that connects with the
// library's disconnect, saying that it is the given version of the game;
// prints "refused ADDRESS:PORT" for each. Ends after the given seconds.
int host_with_another_version(int port, int version, double seconds);

// Joins the real host at the address ("127.0.0.1:PORT") and plays along:
// its own commands, acknowledgements, steps played and the checksums of
// the steps both played. Once it has played the given steps it sends a
// checksum that is wrong for a step both played, and waits for the host to
// say that the games differ. Prints what it planted and what it heard (see
// planting_joiner.cpp); exits 0 when the host named the planted step, 1
// otherwise, after the given seconds at most.
int join_and_plant_a_wrong_checksum(const char *address, long steps, double seconds);
