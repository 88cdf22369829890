#include "computer/strength.h"

#include <algorithm>
#include <cmath>

// The levels' limits, each tuned against the tournament's people and its
// walker that never hesitates (bench/tournament.cpp, 200 games a side).
// A quick player loses a step at each turn and stands one step in ten; a
// child loses two at a turn and stands one step in five.
// - easy turns slower than a child and looks away more often, and goes for
//   the nearest coin: a child wins 83% of the games, a quick player all
//   of them;
// - normal has a quick player's hands, and tries one change of its plan a
//   decision in games played ahead: it wins 52% against a quick player;
// - hard neither waits nor hesitates and tries some forty changes a
//   decision: it wins every game against a quick player and 95% against
//   the walker that never hesitates.
static const Strength LEVEL_LIMITS[] = {
    {3.0, 0.30, 0},     // easy
    {1.0, 0.10, 150},   // normal
    {0.0, 0.00, 3000},  // hard
};

double level_strength(Level level)
{
    switch (level) {
    case LEVEL_EASY: return EASY_STRENGTH;
    case LEVEL_HARD: return HARD_STRENGTH;
    default: return NORMAL_STRENGTH;
    }
}

static double between(double a, double b, double t)
{
    return a + t * (b - a);
}

// The planning grows by the same factor all along a stretch, as each
// doubling of it gains about as much; from none, in a straight line.
static int look_ahead_between(int a, int b, double t)
{
    if (a == 0)
        return (int)(t * b);
    return (int)(a * std::pow((double)b / a, t));
}

Strength strength_at(double strength)
{
    strength = std::clamp(strength, EASY_STRENGTH, HARD_STRENGTH);
    int below = std::min((int)strength, 1);
    double t = strength - below;
    const Strength &a = LEVEL_LIMITS[below], &b = LEVEL_LIMITS[below + 1];
    return Strength{between(a.turn_steps, b.turn_steps, t),
                    between(a.hesitation, b.hesitation, t),
                    look_ahead_between(a.look_ahead, b.look_ahead, t)};
}

// Auto's learning, tuned on series of ten games against each of the
// tournament's opponents: from normal it finds the child's strength after
// one game and the walker's after two or three, and games 4 to 10 end
// about +4 on the mean against each.

// What auto aims to win by: a game it won by about this much was close.
constexpr int CLOSE_MARGIN = 4;

// How far along the scale a coin of margin moves it, in the first game and
// at the least: large at first, to reach a player's strength in a few
// games, then small, so that one lucky game does not throw it far.
constexpr double FIRST_GAIN = 0.02;
constexpr double LEAST_GAIN = 0.005;
constexpr double GAIN_KEPT = 0.6;  // of the gain, from one game to the next

double learn_from_margin(double strength, int margin, int games)
{
    double gain = std::max(LEAST_GAIN, FIRST_GAIN * std::pow(GAIN_KEPT, games));
    strength -= gain * (margin - CLOSE_MARGIN);
    return std::clamp(strength, EASY_STRENGTH, HARD_STRENGTH);
}
