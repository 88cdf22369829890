#include "render/colors.h"
#include "render/render.h"

static void draw_player(ALLEGRO_BITMAP *sprite, const Player *player, ALLEGRO_COLOR tint,
                        int anim_frame)
{
    const float half = TILE_SIZE / 2;
    al_draw_tinted_scaled_rotated_bitmap_region(
        sprite, TILE_SIZE * anim_frame, 0, TILE_SIZE, TILE_SIZE, tint, half, half,
        TILE_SIZE * player->column + half, TILE_SIZE * player->row + half, 1, 1,
        player->angle, player->flags);
}

void draw_players(const Media *media, const GameState *game, int anim_frame)
{
    draw_player(media->right_sprite, &game->players[RIGHT_SIDE], RIGHT_PLAYER_COLOR, anim_frame);
    draw_player(media->left_sprite, &game->players[LEFT_SIDE], LEFT_PLAYER_COLOR, anim_frame);
}
