// What a player of Dromelka sees and presses, written here again instead of
// taken from the game's headers: a test that compares the game with these
// fails when a constant in the game is wrong, where one that compared the
// game with its own constant could not. The board's rows and columns and the
// tile size come from the game's headers: cells of a wrong size would not
// fill the window, whose size is judged here.
#pragma once

#include <string>
#include <vector>

#include <X11/keysym.h>
#include <allegro5/keycodes.h>

#include "rgb.h"

// --- The window and the game ------------------------------------------------

constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 600;

// Pickups on a fresh board; the game is over once both scores add up to it.
constexpr int FRESH_BOARD_PICKUPS = 190;

// Both players show the same frame of the sprite strip, one after another.
constexpr int ANIMATION_FRAMES = 7;

// --- Colours ----------------------------------------------------------------

constexpr Rgb RIGHT_YELLOW = {255, 255, 0};  // the right player's tint and score
constexpr Rgb LEFT_BLUE = {0, 0, 255};       // the left player's tint and score
constexpr Rgb END_WHITE = {255, 255, 250};   // the end texts, a touch off white
// What the window is cleared to, seen where a tile is transparent; half
// grey, which the driver may round either way.
constexpr Rgb CLEAR_GREY = {127, 127, 127};

// --- Texts, all in the top row ----------------------------------------------

constexpr int TEXT_Y = 10;
constexpr int LEFT_SCORE_X = 10;
constexpr int RIGHT_SCORE_X = 730;
constexpr int SCORE_DIGITS = 3;  // "%3d", padded with spaces
constexpr int END_TITLE_X = 96;
constexpr int END_HINT_X = 260;
inline const std::string END_TITLE = "KONIEC";
inline const std::string END_HINT = "Ponowny start spacja.";

// --- Keys -------------------------------------------------------------------

// In the order the game tries held keys: of several, the first move that
// can be made wins.
enum Direction { RIGHT, LEFT, DOWN, UP };

// A key as Allegro's keyboard state names it and as X sends it.
struct KeyBinding {
    int allegro;
    unsigned long keysym;
};

// By Direction.
inline constexpr KeyBinding RIGHT_PLAYER_KEYS[4] = {
    {ALLEGRO_KEY_RIGHT, XK_Right}, {ALLEGRO_KEY_LEFT, XK_Left},
    {ALLEGRO_KEY_DOWN, XK_Down},   {ALLEGRO_KEY_UP, XK_Up}};
inline constexpr KeyBinding LEFT_PLAYER_KEYS[4] = {
    {ALLEGRO_KEY_D, XK_d}, {ALLEGRO_KEY_A, XK_a}, {ALLEGRO_KEY_S, XK_s}, {ALLEGRO_KEY_W, XK_w}};

// The two ways to switch between the window and full screen, each as the X
// keys a player presses in this order: F11, or Enter with Alt held.
struct SwitchChord {
    const char *name;
    std::vector<unsigned long> keysyms;
};
inline const SwitchChord F11_CHORD = {"F11", {XK_F11}};
inline const SwitchChord ALT_ENTER_CHORD = {"AltEnter", {XK_Alt_L, XK_Return}};
