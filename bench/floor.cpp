// The floor for the game's pass rate: the game's picture (grey clear, the
// 300 tiles, two tinted sprites, two scores) from the same media files, with
// the least work Allegro allows, and the same input calls a pass needs: one
// event poll and one keyboard snapshot. "--unbatched" draws the 300 tiles
// one by one, to show what batching saves.

#include <cstring>

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>

#include "game/board.h"
#include "game_facts.h"
#include "pass_timing.h"
#include "render/colors.h"

// Everything a pass needs, loaded once.
struct Floor {
    bool unbatched;
    ALLEGRO_EVENT_QUEUE *queue;
    ALLEGRO_FONT *font;
    ALLEGRO_BITMAP *tiles;
    ALLEGRO_BITMAP *sprite;
    ALLEGRO_COLOR grey, yellow, blue;
    ALLEGRO_KEYBOARD_STATE keys;
};

static bool floor_pass(void *context)
{
    Floor *floor = (Floor *)context;
    ALLEGRO_EVENT event;
    if (al_get_next_event(floor->queue, &event) && event.type == ALLEGRO_EVENT_DISPLAY_CLOSE)
        return false;
    al_get_keyboard_state(&floor->keys);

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
    al_flip_display();
    return true;
}

int main(int argc, char **argv)
{
    Floor floor = {};
    floor.unbatched = argc > 1 && strcmp(argv[1], "--unbatched") == 0;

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
    floor.queue = al_create_event_queue();
    al_register_event_source(floor.queue, al_get_display_event_source(display));

    floor.grey = CLEAR_COLOR;
    floor.yellow = RIGHT_PLAYER_COLOR;
    floor.blue = LEFT_PLAYER_COLOR;
    return time_passes(argc, argv, floor_pass, &floor);
}
