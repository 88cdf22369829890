/*
 * Starts a machine's parts in the order they depend on each other, the X server before the
 * connection to it. stop also copes with a machine whose start failed part way.
 */
#include "machine.h"

#include <filesystem>
#include <stdexcept>

Machine::Machine(GameSound sound)
{
    try {
        xvfb_ = start_xvfb();
        x_ = connect_to_display(xvfb_.name);
        if (sound == SOUND_PRIVATE)
            sound_ = start_sound_server();
        home_ = make_game_home();
    } catch (...) {
        stop();  // no destructor runs for a half-made machine
        throw;
    }
}

Machine::~Machine()
{
    stop();
}

void Machine::stop()
{
    // The connection is closed while its X server still runs.
    disconnect_from_display(x_);
    x_ = nullptr;
    stop_sound_server(&sound_);
    stop_xvfb(&xvfb_);
    // The HOME is made last, so it is still empty when an earlier part failed to start.
    if (!home_.empty())
        std::filesystem::remove_all(home_);
    home_.clear();
}

std::vector<std::pair<std::string, std::string>> Machine::game_environment(GameSound sound) const
{
    if (sound == SOUND_PRIVATE && sound_.address.empty())
        throw std::logic_error("a game asked for the sound server of a machine that has none");
    return game_sound_environment(sound, sound_.address, home_);
}
