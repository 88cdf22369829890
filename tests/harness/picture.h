// Pictures read back from the game's window, and pictures to compare them
// with, as plain RGB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rgb.h"

// Within tolerance on every channel.
bool near(Rgb a, Rgb b, int tolerance);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row after row

    Rgb at(int x, int y) const { return pixels[y * width + x]; }
    Rgb &at(int x, int y) { return pixels[y * width + x]; }
};

Picture blank_picture(int width, int height);
bool operator==(const Picture &a, const Picture &b);

// Writes the picture as a PNG file; false when it could not.
bool save_png(const Picture &picture, const std::string &path);

// Keeps a picture that a failed check judged, under the build folder's
// Testing directory, and returns where it went.
std::string keep_failure_picture(const Picture &picture, const std::string &name);
