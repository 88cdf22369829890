// One machine of a game over the network, as a test sees it: an X server
// of its own (an Xvfb), the test's connection to it, a sound server of its
// own or none, and a HOME for its games. A test that plays on two machines
// makes one for each and starts each game on its own (GameStart::machine);
// every other test plays on the test process's own Xvfb and sound server.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "private_display.h"
#include "private_sound.h"
#include "x_display.h"

class Machine {
public:
    // Starts its Xvfb, and its sound server for SOUND_PRIVATE; the
    // destructor stops them and removes its HOME.
    explicit Machine(GameSound sound = SOUND_PRIVATE);
    ~Machine();
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    const std::string &display() const { return xvfb_.name; }
    XConnection x() const { return x_; }
    const std::string &home() const { return home_; }
    // Empty for a machine without one.
    const std::string &sound_server() const { return sound_.address; }

    // The environment of a game on this machine (game_sound_environment):
    // its own HOME, and its own sound server or none. A game cannot be
    // given a server that the machine does not have.
    std::vector<std::pair<std::string, std::string>> game_environment(GameSound sound) const;

private:
    void stop();

    Xvfb xvfb_;
    XConnection x_ = nullptr;
    SoundServer sound_;
    std::string home_;
};
