/*
 * Measures recorded sound from its raw samples and loads WAV files into the same form. bursts
 * finds the stretches that pitch and tone_share then judge, both through strength, which measures
 * one frequency at a time. A burst's end is its last loud sample, so the loops over it include
 * that index.
 */
#include "listening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::vector<Burst> bursts(const Samples &samples, int threshold, double gap_seconds)
{
    const size_t gap = (size_t)(gap_seconds * RECORDING_RATE);
    std::vector<Burst> found;
    for (size_t i = 0; i < samples.size(); i++) {
        if (std::abs(samples[i]) < threshold)
            continue;
        // The default 0.05 s is 2205 samples: a loud sample 2205 after the last one extends the
        // stretch, one 2206 after it begins a new one. Short dips, such as a wave crossing zero,
        // therefore do not split a sound.
        if (!found.empty() && i - found.back().end <= gap)
            found.back().end = i;
        else
            found.push_back(Burst{i, i});
    }
    return found;
}

int loudest(const Samples &samples)
{
    int most = 0;
    for (int16_t sample : samples)
        most = std::max(most, std::abs((int)sample));
    return most;
}

// The stretch's strength at one frequency (Goertzel's filter), as the
// amplitude of a sine of that frequency.
static double strength(const Samples &samples, const Burst &burst, double frequency)
{
    double step = 2 * M_PI * frequency / RECORDING_RATE;
    double coefficient = 2 * std::cos(step), previous = 0, before = 0;
    for (size_t i = burst.start; i <= burst.end && i < samples.size(); i++) {
        double now = samples[i] + coefficient * previous - before;
        before = previous;
        previous = now;
    }
    // Rounding can take the power slightly below zero, so it is held at zero before the root. A
    // sine of amplitude a over N samples gives a root near a * N / 2, which the factor 2 / N turns
    // back into a.
    double power = previous * previous + before * before - coefficient * previous * before;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(burst.end - burst.start + 1);
}

double pitch(const Samples &samples, const Burst &burst)
{
    double best = 0, best_strength = -1;
    // Tries 1951 frequencies, 2 Hz apart, each with a full pass over the stretch. Of equal
    // strengths the lowest frequency wins, so pure silence gives 100.
    for (double frequency = 100; frequency <= 4000; frequency += 2) {
        double s = strength(samples, burst, frequency);
        if (s > best_strength) {
            best_strength = s;
            best = frequency;
        }
    }
    return best;
}

double tone_share(const Samples &samples, const Burst &burst, double frequency)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = burst.start; i <= burst.end && i < samples.size(); i++, count++)
        sum += double(samples[i]) * samples[i];
    double rms = count ? std::sqrt(sum / count) : 0;
    // A sine of amplitude a has an RMS of a / sqrt(2).
    return rms > 0 ? strength(samples, burst, frequency) / (rms * std::sqrt(2.0)) : 0;
}

Samples read_sound_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto byte = [&](size_t i) { return (unsigned)(unsigned char)bytes[i]; };
    auto u32 = [&](size_t i) { return byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24; };
    // The chunks after "RIFF", size, "WAVE", until the samples' own.
    Samples samples;
    // Steps over the 8-byte chunk header, the data and the padding byte after an odd size: a chunk
    // of 5 bytes moves i by 14.
    for (size_t i = 12; i + 8 <= bytes.size(); i += 8 + u32(i + 4) + (u32(i + 4) & 1)) {
        if (std::string(&bytes[i], 4) != "data")
            continue;
        // A declared size that runs past the end of the file is cut to what is there, and an odd
        // last byte is dropped.
        size_t end = std::min(bytes.size(), i + 8 + u32(i + 4));
        for (size_t j = i + 8; j + 1 < end; j += 2)
            samples.push_back((int16_t)(byte(j) | byte(j + 1) << 8));
        break;
    }
    return samples;
}
