// The scale of the computer's strength: the levels' limits along it, how
// often each level hesitates at the keys, and auto's learning held between
// easy and hard.

#include <random>

#include <gtest/gtest.h>

#include "computer/reflexes.h"
#include "computer/strength.h"
#include "person.h"
#include "rules/commands.h"

namespace {

const char *const LEVEL_NAMES[LEVELS] = {"easy", "normal", "hard", "auto"};

// The scale auto moves along: the levels' own limits at their points, every
// limit easing from hard down to easy, and auto held between easy and hard
// whatever the games.
TEST(StrengthScale, RunsFromEasyToHard)
{
    Strength easy = strength_at(EASY_STRENGTH), hard = strength_at(HARD_STRENGTH);
    EXPECT_GT(easy.turn_steps, 1.0);
    EXPECT_GT(easy.hesitation, 0.0);
    EXPECT_EQ(easy.look_ahead, 0);
    EXPECT_EQ(hard.turn_steps, 0.0);
    EXPECT_EQ(hard.hesitation, 0.0);
    EXPECT_EQ(level_strength(LEVEL_AUTO), level_strength(LEVEL_NORMAL));
    Strength weaker = easy;
    for (double at = 0.05; at <= HARD_STRENGTH + 1e-9; at += 0.05) {
        Strength limits = strength_at(at);
        EXPECT_LE(limits.turn_steps, weaker.turn_steps) << at;
        EXPECT_LE(limits.hesitation, weaker.hesitation) << at;
        EXPECT_GE(limits.look_ahead, weaker.look_ahead) << at;
        weaker = limits;
    }
    EXPECT_EQ(weaker.look_ahead, hard.look_ahead);
}

// Walking straight on, each level stands after a step walked as often as
// the person it was tuned to: easy three steps in ten, more than a child;
// normal one in ten, as a quick player; hard never.
TEST(StrengthScale, EachLevelHesitatesAsOftenAsThePersonItPlaysAs)
{
    struct Hesitation {
        Level level;
        double after_a_step;
    };
    const Hesitation cases[] = {
        {LEVEL_EASY, 0.30},
        {LEVEL_NORMAL, 1.0 / QUICK_PERSON.still_one_in},
        {LEVEL_HARD, 0.0},
    };
    for (const Hesitation &c : cases) {
        Strength limits = strength_at(level_strength(c.level));
        Reflexes reflexes;
        start_reflexes(&reflexes);
        std::mt19937 random(99);
        int walked = 0, stood = 0;
        while (walked < 20000) {
            unsigned move = reflex_move(&reflexes, &limits, MOVE_LEFT, &random);
            walked += move != 0;
            stood += move == 0;
        }
        EXPECT_NEAR((double)stood / walked, c.after_a_step, 0.01) << LEVEL_NAMES[c.level];
    }
}

TEST(StrengthScale, AutoMovesTowardsCloseGamesAndStaysBetweenEasyAndHard)
{
    struct Lesson {
        double strength;
        int margin, games;
        double lowest, highest;  // where it may go
    };
    const Lesson cases[] = {
        {NORMAL_STRENGTH, -60, 0, 1.5, HARD_STRENGTH},      // lost by much: much stronger
        {NORMAL_STRENGTH, 0, 0, 1.0001, 1.2},               // lost by nothing: a little
        {NORMAL_STRENGTH, 40, 0, 0.0, 0.6},                 // won by much: weaker
        {NORMAL_STRENGTH, 40, 20, 0.6, 0.9999},             // later, by less
        {HARD_STRENGTH, -190, 0, HARD_STRENGTH, HARD_STRENGTH},  // never above hard
        {EASY_STRENGTH, 190, 3, EASY_STRENGTH, EASY_STRENGTH},   // nor below easy
    };
    for (const Lesson &c : cases) {
        double after = learn_from_margin(c.strength, c.margin, c.games);
        EXPECT_GE(after, c.lowest) << c.strength << " after " << c.margin;
        EXPECT_LE(after, c.highest) << c.strength << " after " << c.margin;
    }
}

}  // namespace
