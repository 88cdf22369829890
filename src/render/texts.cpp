#include "render/colors.h"
#include "render/render.h"

void draw_scores(const Media *media, const GameState *game)
{
    al_draw_textf(media->font, LEFT_PLAYER_COLOR, 10, 10, 0, "%3d",
                  (int)game->players[LEFT_SIDE].score);
    al_draw_textf(media->font, RIGHT_PLAYER_COLOR, 730, 10, 0, "%3d",
                  (int)game->players[RIGHT_SIDE].score);
}

void draw_end_screen(const Media *media)
{
    al_draw_textf(media->font, END_TEXT_COLOR, 96, 10, 0, "KONIEC");
    al_draw_textf(media->font, END_TEXT_COLOR, 260, 10, 0, "Ponowny start spacja.");
}

void draw_pause(const Media *media)
{
    // Three times the font's size, its pixels kept sharp, over a shadow
    // that keeps it readable on any tile.
    const float scale = 3;
    const ALLEGRO_TRANSFORM before = *al_get_current_transform();
    ALLEGRO_TRANSFORM large;
    al_identity_transform(&large);
    al_scale_transform(&large, scale, scale);
    al_translate_transform(&large, PICTURE_WIDTH / 2,
                           (PICTURE_HEIGHT - scale * al_get_font_line_height(media->font)) / 2);
    al_compose_transform(&large, &before);
    al_use_transform(&large);
    al_draw_text(media->font, al_map_rgb(0, 0, 0), 1, 1, ALLEGRO_ALIGN_CENTRE, "PAUZA");
    al_draw_text(media->font, END_TEXT_COLOR, 0, 0, ALLEGRO_ALIGN_CENTRE, "PAUZA");
    al_use_transform(&before);
}
