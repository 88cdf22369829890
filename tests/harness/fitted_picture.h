// The game's window at any size read back as the game's own 800x600
// picture: in full screen the window shows that picture enlarged by the
// fit, centred on black.
#pragma once

#include <string>

#include "picture.h"

// The 800x600 picture that the window shows, each pixel read where the
// centre of a screen pixel falls inside it. Enlarged pixel for pixel, that
// is the picture exactly. A window of 800x600 comes back as it is.
Picture picture_in(const Picture &window);

// The first pixel around the fitted picture that is not black, as
// "(x, y)"; empty when all of them are.
std::string bar_off_black(const Picture &window);
