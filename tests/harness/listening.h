// What a recording of the game's sound holds: where its sounds are, how
// loud and at what pitch; and the game's own sound files as samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int RECORDING_RATE = 44100;  // samples a second, one channel, as the game's files

using Samples = std::vector<int16_t>;

// A stretch of sound, from its first loud sample to its last, in samples.
struct Burst {
    size_t start, end;
    double seconds() const { return double(end - start) / RECORDING_RATE; }
};

// The stretches louder than the threshold, two of them apart by at least
// gap_seconds of quiet.
std::vector<Burst> bursts(const Samples &samples, int threshold = 300, double gap_seconds = 0.05);

// The largest sample's size.
int loudest(const Samples &samples);

// The strongest frequency of a stretch, in hertz, between 100 and 4000.
double pitch(const Samples &samples, const Burst &burst);

// How much of a stretch is the given tone: near 1 for a pure one, near 0
// where it is absent.
double tone_share(const Samples &samples, const Burst &burst, double frequency);

// A sound file of the game's (16-bit PCM WAV, one channel) as samples.
Samples read_sound_file(const std::string &path);
