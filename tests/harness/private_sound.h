// The sound server of a test process: a PulseAudio of its own whose only
// sink plays into nothing, on a socket of its own, whatever PULSE_SERVER or
// the machine's sound card say, so that no test is ever heard by the person
// who runs it. Its sink's monitor records what a game played.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

// The server's address for PULSE_SERVER ("unix:/tmp/.../native"), started
// on first use and stopped when this process ends.
const std::string &private_sound_server();

// What a game started by a test is given: a sound server of its own, or
// none at all.
enum GameSound { SOUND_PRIVATE, SOUND_NONE };

// The environment for such a game: HOME a folder of the harness's own,
// whose Allegro configuration names PulseAudio as the only sound driver, so
// that the library never falls back to the machine's card; PulseAudio's
// client told not to start a server of its own; and PULSE_SERVER the
// private server, or for none an address where nothing listens.
std::vector<std::pair<std::string, std::string>> game_sound_environment(GameSound sound);

// A program of PulseAudio's utilities (parec, pactl) run on a sound server,
// its standard output to be read from output, its errors dropped. It goes
// away with this process.
struct PulseTool {
    pid_t pid = -1;
    int output = -1;
};
PulseTool start_pulse_tool(const std::string &server, const std::vector<std::string> &command);
// Ends it and closes its output.
void stop_pulse_tool(PulseTool *tool);
// What pactl with these arguments says of the server; empty when it fails.
std::string pactl(const std::string &server, const std::string &arguments);

// Puts that environment, with no server, into this process, for tests that
// start the game's code in-process. Call it before al_init, which reads the
// configuration.
void use_no_sound_server();
