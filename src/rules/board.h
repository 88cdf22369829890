// The board: 20 columns by 15 rows of tile codes, row by row from the top.
#pragma once

#include <cstdint>

constexpr int BOARD_ROWS = 15;
constexpr int BOARD_COLS = 20;

// A tile code is also the index of its picture in the tile sheet.
constexpr int16_t TILE_EMPTY = 0;
constexpr int16_t TILE_PICKUP = 1;
constexpr int16_t TILE_WALL = 2;

constexpr int PICKUP_TOTAL = 190;

typedef int16_t Board[BOARD_ROWS][BOARD_COLS];

extern const int32_t INITIAL_BOARD[BOARD_ROWS][BOARD_COLS];
