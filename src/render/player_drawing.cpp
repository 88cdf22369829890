/*
 * Draws both players from their sprite strips, each tinted in its side's colour, turned by its
 * stored angle and mirrored by its flags.
 */
#include "render/colors.h"
#include "render/render.h"

static int library_flags(int32_t flags)
{
    return (flags & FLIP_HORIZONTAL ? ALLEGRO_FLIP_HORIZONTAL : 0) |
           (flags & FLIP_VERTICAL ? ALLEGRO_FLIP_VERTICAL : 0);
}

static void draw_player(ALLEGRO_BITMAP *sprite, const Player *player, ALLEGRO_COLOR tint,
                        int anim_frame)
{
    const float half = TILE_SIZE / 2;
    // The sprite turns about its own middle, so the target is the cell's centre: column 19 gives x
    // = 40 * 19 + 20 = 780.
    al_draw_tinted_scaled_rotated_bitmap_region(
        sprite, TILE_SIZE * anim_frame, 0, TILE_SIZE, TILE_SIZE, tint, half, half,
        TILE_SIZE * player->column + half, TILE_SIZE * player->row + half, 1, 1,
        player->angle, library_flags(player->flags));
}

void draw_players(const Pictures *pictures, const GameState *game, int anim_frame)
{
    draw_player(pictures->right_sprite, &game->players[RIGHT_SIDE], RIGHT_PLAYER_COLOR,
                anim_frame);
    draw_player(pictures->left_sprite, &game->players[LEFT_SIDE], LEFT_PLAYER_COLOR, anim_frame);
}
