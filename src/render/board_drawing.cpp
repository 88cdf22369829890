#include "render/colors.h"
#include "render/render.h"

void draw_board(const Pictures *pictures, const Board board)
{
    al_clear_to_color(CLEAR_COLOR);

    // Unbatched, each of these draws costs a full trip through a software
    // OpenGL driver; held, the tiles go out as one batch.
    al_hold_bitmap_drawing(true);
    for (int r = 0; r < BOARD_ROWS; r++) {
        for (int c = 0; c < BOARD_COLS; c++) {
            float sx = (float)(TILE_SIZE * (int)board[r][c]);
            al_draw_bitmap_region(pictures->tile_sheet, sx, 0, TILE_SIZE, TILE_SIZE,
                                  TILE_SIZE * c, TILE_SIZE * r, 0);
        }
    }
}
