#include "render/colors.h"
#include "render/render.h"

void draw_scores(const Pictures *pictures, const GameState *game)
{
    al_draw_textf(pictures->font, LEFT_PLAYER_COLOR, 10, 10, 0, "%3d",
                  (int)game->players[LEFT_SIDE].score);
    al_draw_textf(pictures->font, RIGHT_PLAYER_COLOR, 730, 10, 0, "%3d",
                  (int)game->players[RIGHT_SIDE].score);
}

void draw_end_screen(const Pictures *pictures, bool restart_possible)
{
    al_draw_textf(pictures->font, END_TEXT_COLOR, 96, 10, 0, "KONIEC");
    if (restart_possible)
        al_draw_textf(pictures->font, END_TEXT_COLOR, 260, 10, 0, "Ponowny start spacja.");
}

void draw_pause(const Pictures *pictures)
{
    // Three times the font's size, its pixels kept sharp, over a shadow
    // that keeps it readable on any tile.
    const float scale = 3;
    const ALLEGRO_TRANSFORM before = *al_get_current_transform();
    ALLEGRO_TRANSFORM large;
    al_identity_transform(&large);
    al_scale_transform(&large, scale, scale);
    al_translate_transform(&large, PICTURE_WIDTH / 2,
                           (PICTURE_HEIGHT - scale * al_get_font_line_height(pictures->font)) / 2);
    al_compose_transform(&large, &before);
    al_use_transform(&large);
    al_draw_text(pictures->font, al_map_rgb(0, 0, 0), 1, 1, ALLEGRO_ALIGN_CENTRE, "PAUZA");
    al_draw_text(pictures->font, END_TEXT_COLOR, 0, 0, ALLEGRO_ALIGN_CENTRE, "PAUZA");
    al_use_transform(&before);
}

void draw_notice(const Pictures *pictures, const char *const *lines, int count)
{
    if (count <= 0)
        return;
    const int line = al_get_font_line_height(pictures->font) + 4;
    const int top = PICTURE_HEIGHT * 7 / 10 - count * line / 2;
    // The band is the board cleared to black within it: what was drawn so
    // far must reach the picture first, or it would land over the band.
    al_hold_bitmap_drawing(false);
    int x, y, width, height;
    al_get_clipping_rectangle(&x, &y, &width, &height);
    al_set_clipping_rectangle(0, top - 8, PICTURE_WIDTH, count * line + 12);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_set_clipping_rectangle(x, y, width, height);
    for (int i = 0; i < count; i++)
        al_draw_text(pictures->font, END_TEXT_COLOR, PICTURE_WIDTH / 2, top + i * line,
                     ALLEGRO_ALIGN_CENTRE, lines[i]);
}
