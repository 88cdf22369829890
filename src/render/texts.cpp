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
