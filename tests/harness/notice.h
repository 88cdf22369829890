// What a game over the network writes over its board: a few lines, each
// centred, in the end texts' off-white on a black band across the board,
// 70% of the way down unless a player stands there ("Gry się rozeszły!",
// "Escape kończy grę.").
#pragma once

#include <string>
#include <vector>

#include "scene.h"

// Whether the scene shows these lines, one below the other in this order,
// each whole in the game's font with black around its glyphs.
bool notice_shown(const Scene &scene, const std::vector<std::string> &lines);

// Whether it shows a notice at all, whatever it says.
bool any_notice_shown(const Scene &scene);

// The lines of each notice the game shows.
inline const std::vector<std::string> NOTICE_WAITING = {"Czekam na drugi komputer..."};
inline const std::vector<std::string> NOTICE_OTHER_LEFT = {"Drugi gracz wyszedł.",
                                                           "Escape kończy grę."};
inline const std::vector<std::string> NOTICE_GAMES_DIFFER = {"Gry się rozeszły!",
                                                             "Escape kończy grę."};
