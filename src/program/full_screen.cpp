#include "program/full_screen.h"

#include "render/render.h"

PictureFit fit_picture(int screen_width, int screen_height)
{
    int cell = screen_width / BOARD_COLS;
    if (screen_height / BOARD_ROWS < cell)
        cell = screen_height / BOARD_ROWS;
    if (cell < 1)
        cell = 1;
    PictureFit fit;
    fit.scale = (double)cell / TILE_SIZE;
    fit.width = BOARD_COLS * cell;
    fit.height = BOARD_ROWS * cell;
    fit.x = (screen_width - fit.width) / 2;
    fit.y = (screen_height - fit.height) / 2;
    return fit;
}

void switch_full_screen(ALLEGRO_DISPLAY *display)
{
    bool full = al_get_display_flags(display) & ALLEGRO_FULLSCREEN_WINDOW;
    al_set_display_flag(display, ALLEGRO_FULLSCREEN_WINDOW, !full);
}

ALLEGRO_BITMAP *begin_picture(ALLEGRO_DISPLAY *display, ALLEGRO_BITMAP **canvas)
{
    if (al_get_display_width(display) == PICTURE_WIDTH &&
        al_get_display_height(display) == PICTURE_HEIGHT)
        return NULL;
    if (!*canvas) {
        // Enlarged pixel for pixel, so that text and tile edges stay sharp;
        // averaged when a small screen shrinks it, so thin strokes survive.
        int flags = al_get_new_bitmap_flags();
        al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP | ALLEGRO_MIN_LINEAR);
        *canvas = al_create_bitmap(PICTURE_WIDTH, PICTURE_HEIGHT);
        al_set_new_bitmap_flags(flags);
    }
    // Without a canvas the picture goes to the window's corner unscaled,
    // which still shows the whole game on any screen it fits.
    if (!*canvas)
        return NULL;
    al_set_target_bitmap(*canvas);
    return *canvas;
}

void show_picture(ALLEGRO_DISPLAY *display, ALLEGRO_BITMAP *drawn_into)
{
    if (!drawn_into)
        return;
    al_set_target_backbuffer(display);
    PictureFit fit = fit_picture(al_get_display_width(display), al_get_display_height(display));
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_draw_scaled_bitmap(drawn_into, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, fit.x, fit.y, fit.width,
                          fit.height, 0);
}
