// What the tests of paths and of the computer share: random states that
// play can reach on boards of random walls, and the tests' own measure of
// ways over a board, written apart from the game's.
#pragma once

#include <random>

#include "rules/game_state.h"

// Steps from (row, column) to every cell, -1 where no way leads: a plain
// breadth-first search over the cells that are not walls.
void reference_distances(const Board board, int row, int column, int distances[BOARD_ROWS][BOARD_COLS]);

// Whether any coin lies on a cell that the player of the side can walk to.
bool coin_within_reach(const GameState *game, Side side);

// A state that play can reach: walls at random, some as thick as to shut
// off parts of the board, coins on some of the other cells, each player on
// an open cell without a coin and the coins taken shared out between the
// scores. Now and then the game's own board, partly played.
void random_state(std::mt19937 *random, GameState *game);

// The cell one move leads to from (row, column), whether or not it is open.
void step_cell(unsigned move, int *row, int *column);

bool open_cell(const Board board, int row, int column);
