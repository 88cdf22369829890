// Both players walked at once along ways that planners pick from what the
// picture shows, each straight run on one held key.
#pragma once

#include <functional>
#include <vector>

#include "route.h"
#include "session.h"

struct Controls {
    const char *name;
    const KeyBinding *keys;  // by Direction
    Area area;
    PlayerSeen Scene::*seen;
};
// Each takes the pickups of its half of the board.
extern const Controls RIGHT_PLAYER;  // arrow keys, columns 10..19
extern const Controls LEFT_PLAYER;   // W A S D, columns 0..9

// The next cells a player should walk to from where it stands; empty when
// it has nothing more to do.
using Planner = std::function<std::vector<Cell>(const Scene &scene, Cell at)>;

// Takes every pickup in the player's area, nearest first.
Planner take_all_pickups(const Controls &player);
// Walks to one cell.
Planner go_to(Cell target);
// Stays where it is.
Planner stay();

// Walks both players until both planners have nothing more; check sees
// every picture read on the way. Returns the last scene.
Scene walk(GameSession &session, const Planner &right, const Planner &left,
           const std::function<void(const Scene &)> &check);
