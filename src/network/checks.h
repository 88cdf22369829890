// The checks that both machines play the same game: each step played on
// both machines' commands is logged with the checksum of the game after
// it, and the other machine's checksum of a step compared with ours. When
// they differ the game stops and the commands go to a file, so that the
// game can be played again step by step (tools/replay).
#pragma once

#include "network/link.h"

// Logs the steps confirmed since the last pass and compares the other
// machine's checksum; at a difference, says so on both machines.
void check_the_games(Link *link, const Match *match);

// The games differ at the step: the game stops, the commands are written,
// and the other machine is told (unless it told us).
void the_games_differ(Link *link, long step, const char *how);

// The checksum logged for a step, when the log still holds it.
bool logged_checksum(const Link *link, long step, uint32_t *checksum);
