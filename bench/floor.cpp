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
#include "pass_timing.h"

int main(int argc, char **argv)
{
    bool unbatched = argc > 1 && strcmp(argv[1], "--unbatched") == 0;

    al_init();
    al_install_keyboard();
    al_init_image_addon();
    al_init_font_addon();
    ALLEGRO_DISPLAY *display = al_create_display(800, 600);
    ALLEGRO_FONT *font = al_load_font("media/courier_16.png", 0, 0);
    ALLEGRO_BITMAP *tiles = al_load_bitmap("media/kafelki.png");
    ALLEGRO_BITMAP *sprite = al_load_bitmap("media/ono.png");
    if (!display || !font || !tiles || !sprite)
        return 1;
    ALLEGRO_EVENT_QUEUE *queue = al_create_event_queue();
    al_register_event_source(queue, al_get_display_event_source(display));

    const ALLEGRO_COLOR grey = al_map_rgb_f(0.5, 0.5, 0.5);
    const ALLEGRO_COLOR yellow = al_map_rgb(255, 255, 0);
    const ALLEGRO_COLOR blue = al_map_rgb(0, 0, 255);
    ALLEGRO_KEYBOARD_STATE keys;

    return time_passes(argc, argv, [&] {
        ALLEGRO_EVENT event;
        if (al_get_next_event(queue, &event) && event.type == ALLEGRO_EVENT_DISPLAY_CLOSE)
            return false;
        al_get_keyboard_state(&keys);

        al_clear_to_color(grey);
        al_hold_bitmap_drawing(!unbatched);
        for (int r = 0; r < BOARD_ROWS; r++)
            for (int c = 0; c < BOARD_COLS; c++)
                al_draw_bitmap_region(tiles, TILE_SIZE * INITIAL_BOARD[r][c], 0, TILE_SIZE,
                                      TILE_SIZE, TILE_SIZE * c, TILE_SIZE * r, 0);
        al_hold_bitmap_drawing(true);
        // Both players on their start cells, as a new game shows them.
        al_draw_tinted_bitmap_region(sprite, yellow, 0, 0, TILE_SIZE, TILE_SIZE,
                                     TILE_SIZE * 19, TILE_SIZE * 14, ALLEGRO_FLIP_HORIZONTAL);
        al_draw_tinted_bitmap_region(sprite, blue, 0, 0, TILE_SIZE, TILE_SIZE, 0,
                                     TILE_SIZE * 14, 0);
        al_draw_text(font, blue, 10, 10, 0, "  0");
        al_draw_text(font, yellow, 730, 10, 0, "  0");
        al_hold_bitmap_drawing(false);
        al_flip_display();
        return true;
    });
}
