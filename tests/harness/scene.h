// What a picture of the game's window shows, read back cell by cell: the
// tile in each cell, where each player stands, which way it faces and which
// frame it shows, the two scores and whether the end texts are up.
#pragma once

#include <string>

#include "picture.h"
#include "reference.h"

struct PlayerSeen {
    bool found = false;
    int row = -1;
    int column = -1;
    Facing facing = FACING_RIGHT;
    int frame = -1;
};

enum TextState { TEXT_ABSENT, TEXT_SHOWN, TEXT_GARBLED };

struct Scene {
    Picture picture;
    double taken = 0;  // when the picture was read, in seconds on the test's steady clock
    // The tile each cell shows, also under a player; -1 where the cell
    // matches nothing the game can draw there.
    int tiles[BOARD_ROWS][BOARD_COLS];
    PlayerSeen right;  // yellow
    PlayerSeen left;   // blue
    std::string left_score;   // as drawn, "%3d"; '?' for what cannot be read
    std::string right_score;
    TextState end_title = TEXT_ABSENT;
    TextState end_hint = TEXT_ABSENT;

    int pickups_shown() const;
    bool end_texts_shown() const { return end_title == TEXT_SHOWN && end_hint == TEXT_SHOWN; }
    bool end_texts_absent() const { return end_title == TEXT_ABSENT && end_hint == TEXT_ABSENT; }
};

Scene read_scene(Picture picture);

// The first cell that does not show its tile of the board a game starts
// with, as "(row, column)"; empty when every cell does.
std::string cell_off_the_starting_board(const Scene &scene);

// One line on what the scene shows, for failure messages.
std::string describe(const Scene &scene);
std::string describe(const PlayerSeen &player);

// The score as "%3d" writes it.
std::string score_text(int score);

// "PAUZA" written large over the middle of the board.
bool pause_shown(const Scene &scene);

// The score a text shows; -1 for a text that is no score.
int score_read(const std::string &text);
