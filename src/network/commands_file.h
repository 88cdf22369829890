// The commands of a whole game over the network, written to a file when
// the two games differ, so that a developer can play it again step by step
// (tools/replay) and find where the two machines parted.
#pragma once

#include <string>
#include <vector>

#include "network/link.h"

// Writes the steps of the game under way to a new file in the user's state
// folder ($XDG_STATE_HOME/dromelka, else ~/.local/state/dromelka), saying
// in a comment which step of the session its first is; returns its name,
// or "" with why.
std::string write_commands_file(const std::vector<LoggedStep> &steps, Side own, long first_step,
                                std::string *why);

// Reads such a file; false, with why, when it is not one.
bool read_commands_file(const std::string &path, std::vector<LoggedStep> *steps, std::string *why);

// Plays the steps from a fresh game: the game after the last, and the first
// step whose checksum is not the one written (-1 when all are).
long replay_steps(const std::vector<LoggedStep> &steps, GameState *game);
