/*
 * Keeps a recorder process running and a thread that appends the 16-bit samples it writes to one
 * growing list. A mark is a position in that list: a caller takes one, lets something play and
 * asks for what follows it. The thread and the callers share the list under one lock.
 */
#include "recording.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <csignal>
#include <unistd.h>

#include "wait.h"

Recording::Recording() : Recording(private_sound_server())
{
}

Recording::Recording(const std::string &server)
{
    // A short latency, so that a mark falls close to the moment it is taken.
    recorder_ = start_pulse_tool(server,
                                 {"parec", "--device=null.monitor", "--raw", "--format=s16le",
                                  "--rate=" + std::to_string(RECORDING_RATE), "--channels=1",
                                  "--latency-msec=10"});
    reader_ = std::thread([this] {
        int16_t buffer[1024];
        ssize_t got;
        while ((got = read(recorder_.output, buffer, sizeof buffer)) > 0) {
            std::lock_guard<std::mutex> hold(lock_);
            // read counts bytes and a sample takes two, so 2048 bytes add 1024 samples.
            samples_.insert(samples_.end(), buffer, buffer + got / 2);
        }
    });
    if (!wait_until([this] { return mark() > 0; }, "the recorder's first samples", 30))
        throw std::runtime_error("parec recorded nothing from the private sound server (is "
                                 "pulseaudio-utils installed?)");
}

Recording::~Recording()
{
    // The reader ends when the recorder's output closes.
    kill(recorder_.pid, SIGTERM);
    // Joined before the descriptor is closed, so that the thread never reads from a closed one.
    reader_.join();
    stop_pulse_tool(&recorder_);
}

size_t Recording::mark() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return samples_.size();
}

Samples Recording::after(size_t mark, double seconds) const
{
    size_t wanted = mark + (size_t)(seconds * RECORDING_RATE);
    wait_until([&] { return this->mark() >= wanted; }, "the recording", seconds + 30);
    // Locked only after the wait, because mark() takes the same lock. After a wait that ran out,
    // the mark may lie past the end; min then makes the result empty.
    std::lock_guard<std::mutex> hold(lock_);
    return Samples(samples_.begin() + std::min(mark, samples_.size()), samples_.end());
}
