// What the games of a test played, recorded from the monitor of the private
// sound server's sink.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "listening.h"
#include "private_sound.h"

class Recording {
public:
    // Starts recording everything the private server plays from now on, or
    // the server named (such as another machine's, machine.h).
    Recording();
    explicit Recording(const std::string &server);
    ~Recording();
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

    // Samples recorded so far: a mark to take what comes after it.
    size_t mark() const;
    // Everything recorded after the mark, once at least the given seconds
    // after it are in.
    Samples after(size_t mark, double seconds) const;

private:
    PulseTool recorder_;
    std::thread reader_;
    mutable std::mutex lock_;
    Samples samples_;
};
