// How well the computer plays. Apart from the planner, so that the command
// line can name a level without it.
#pragma once

// Easy, normal and hard play as people of those strengths would; auto
// starts as normal and after each game moves towards whoever it plays.
enum Level { LEVEL_EASY, LEVEL_NORMAL, LEVEL_HARD, LEVEL_AUTO, LEVELS };
