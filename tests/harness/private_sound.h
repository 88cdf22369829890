// The sound server of a test process: a PulseAudio of its own whose only
// sink plays into nothing, on a socket of its own, whatever PULSE_SERVER or
// the machine's sound card say, so that no test is ever heard by the person
// who runs it. Its sink's monitor records what a game played.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

// A PulseAudio that a test started: its children, its folder (socket,
// settings) and its address for PULSE_SERVER ("unix:/tmp/.../native"). Its
// children go away with the test process however that ends.
struct SoundServer {
    pid_t server = -1;
    pid_t listener = -1;  // keeps its sink as quick as a card's, see private_sound.cpp
    std::string folder;
    std::string address;
};
// Starts one and waits until it takes connections.
SoundServer start_sound_server();
// Stops it and removes its folder.
void stop_sound_server(SoundServer *server);

// The address of the test process's own server, started on first use and
// stopped when this process ends: the one every game plays to unless a test
// plays games on more than one machine (machine.h).
const std::string &private_sound_server();

// What a game started by a test is given: a sound server of its own, or
// none at all.
enum GameSound { SOUND_PRIVATE, SOUND_NONE };

// A folder for the HOME of games: its Allegro configuration names
// PulseAudio as the only sound driver, so that the library never falls back
// to the machine's card, and PulseAudio's client is told not to start a
// server of its own. The caller removes it.
std::string make_game_home();

// The environment for such a game: HOME the harness's own folder (one for
// all the games of the test process, removed when it ends), XDG_STATE_HOME
// in it, so that what a game keeps stays there; PulseAudio's client told
// not to start a server; and PULSE_SERVER the private server, or for none
// an address where nothing listens.
std::vector<std::pair<std::string, std::string>> game_sound_environment(GameSound sound);
// The same with a HOME made by make_game_home and a server's address of the
// caller's (ignored for SOUND_NONE).
std::vector<std::pair<std::string, std::string>> game_sound_environment(
    GameSound sound, const std::string &server, const std::string &home);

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
