// The floor for the game's pass rate: the game's picture (grey clear, the
// 300 tiles, two tinted sprites, two scores) from the same media files, with
// the least work Allegro allows, and the same input calls a pass needs: one
// event poll and one keyboard snapshot. "--unbatched" draws the 300 tiles
// one by one, to show what batching saves. "--full-screen" switches the
// window to full screen and draws the picture into an 800x600 canvas, shown
// enlarged by the game's fit on black, as the game does there. "--paced"
// waits for the screen's next refresh between passes, as the game does.

#include <cstring>

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>

#include "program/full_screen.h"
#include "render/render.h"
#include "program/pacing.h"
#include "game_facts.h"
#include "pass_timing.h"
#include "render/colors.h"

// Everything a pass needs, loaded once.
struct Floor {
    bool unbatched;
    ALLEGRO_DISPLAY *display;
    ALLEGRO_BITMAP *canvas;  // NULL in the window
    ALLEGRO_EVENT_QUEUE *queue;
    ALLEGRO_FONT *font;
    ALLEGRO_BITMAP *tiles;
    ALLEGRO_BITMAP *sprite;
    ALLEGRO_COLOR grey, yellow, blue;
    ALLEGRO_KEYBOARD_STATE keys;
    Pacing pacing;
};

static bool floor_pass(void *context)
{
    Floor *floor = (Floor *)context;
    ALLEGRO_EVENT event;
    if (al_get_next_event(floor->queue, &event) && event.type == ALLEGRO_EVENT_DISPLAY_CLOSE)
        return false;
    al_get_keyboard_state(&floor->keys);

    if (floor->canvas)
        al_set_target_bitmap(floor->canvas);
    al_clear_to_color(floor->grey);
    al_hold_bitmap_drawing(!floor->unbatched);
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            al_draw_bitmap_region(floor->tiles, TILE_SIZE * INITIAL_BOARD[r][c], 0, TILE_SIZE,
                                  TILE_SIZE, TILE_SIZE * c, TILE_SIZE * r, 0);
    al_hold_bitmap_drawing(true);
    // Both players on their start cells, as a new game shows them.
    al_draw_tinted_bitmap_region(floor->sprite, floor->yellow, 0, 0, TILE_SIZE, TILE_SIZE,
                                 TILE_SIZE * 19, TILE_SIZE * 14, ALLEGRO_FLIP_HORIZONTAL);
    al_draw_tinted_bitmap_region(floor->sprite, floor->blue, 0, 0, TILE_SIZE, TILE_SIZE, 0,
                                 TILE_SIZE * 14, 0);
    al_draw_text(floor->font, floor->blue, LEFT_SCORE_X, TEXT_Y, 0, "  0");
    al_draw_text(floor->font, floor->yellow, RIGHT_SCORE_X, TEXT_Y, 0, "  0");
    al_hold_bitmap_drawing(false);
    if (floor->canvas) {
        al_set_target_backbuffer(floor->display);
        int width = al_get_display_width(floor->display);
        int height = al_get_display_height(floor->display);
        PictureFit fit = fit_picture(width, height);
        al_clear_to_color(al_map_rgb(0, 0, 0));
        al_draw_scaled_bitmap(floor->canvas, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, fit.x, fit.y,
                              fit.width, fit.height, 0);
    }
    al_flip_display();
    return true;
}

// Paced, the least wait there is: the game's own, on a timer.
static void floor_wait(void *context)
{
    Floor *floor = (Floor *)context;
    wait_for_refresh(&floor->pacing, floor->display);
}

int main(int argc, char **argv)
{
    Floor floor = {};
    floor.unbatched = has_option(argc, argv, "--unbatched");

    al_init();
    al_install_keyboard();
    al_init_image_addon();
    al_init_font_addon();
    ALLEGRO_DISPLAY *display = al_create_display(WINDOW_WIDTH, WINDOW_HEIGHT);
    floor.font = al_load_font("media/courier_16.png", 0, 0);
    floor.tiles = al_load_bitmap("media/kafelki.png");
    floor.sprite = al_load_bitmap("media/ono.png");
    if (!display || !floor.font || !floor.tiles || !floor.sprite)
        return 1;
    floor.display = display;
    if (has_option(argc, argv, "--full-screen")) {
        al_set_display_flag(display, ALLEGRO_FULLSCREEN_WINDOW, true);
        if (!covers_the_screen(display))
            return 1;
        al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP | ALLEGRO_MIN_LINEAR);
        floor.canvas = al_create_bitmap(WINDOW_WIDTH, WINDOW_HEIGHT);
        if (!floor.canvas)
            return 1;
    }
    floor.queue = al_create_event_queue();
    al_register_event_source(floor.queue, al_get_display_event_source(display));

    floor.grey = CLEAR_COLOR;
    floor.yellow = RIGHT_PLAYER_COLOR;
    floor.blue = LEFT_PLAYER_COLOR;
    if (has_option(argc, argv, "--paced") && !start_pacing(&floor.pacing, display))
        return 1;
    return time_passes(argc, argv, floor_pass, floor_wait, &floor);
}
