// What the board, the players and the texts look like, read back pixel by
// pixel from a picture drawn with small fixture media.

#include <gtest/gtest.h>

#include "rules/game_state.h"
#include "match/match.h"
#include "render/render.h"
#include "fakes/fixtures.h"
#include "harness/game_facts.h"

namespace {

// Draws a game state into an off-screen picture with fixture media and compares single pixels with
// the colours expected there. The one game is shared by all the tests here, and the two references
// name its players in place, so a test writes through them and the drawing calls see it. SetUp
// makes the media and the picture and resets the game, draw() paints the board and then the
// players, and cell_pixel() reads the result back. The score and end text tests call their drawing
// functions directly on a black picture instead.
GameState game;
Player &right_player = game.players[RIGHT_SIDE];
Player &left_player = game.players[LEFT_SIDE];

class Drawing : public testing::Test {
protected:
    // Runs once, before the first SetUp. The memory bitmap flag holds only for bitmaps made after
    // it, so it must be set before the media and the picture are created; such bitmaps need no
    // display.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_font_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    }

    void SetUp() override
    {
        media = make_fixture_media();
        picture = al_create_bitmap(WINDOW_WIDTH, WINDOW_HEIGHT);
        // Allegro draws into the current target, so the picture must be chosen before any drawing
        // call.
        al_set_target_bitmap(picture);
        // The game outlives each fixture object; without the reset a test would start from the
        // players and board the last one left.
        reset_game(&game);
    }

    void TearDown() override
    {
        al_destroy_bitmap(picture);
        release_media(&media);
    }

    void draw(int anim_frame)
    {
        draw_board(&media.pictures, game.board);
        draw_players(&media.pictures, &game, anim_frame);
        // Ends any held drawing, so that batched bitmaps reach the picture before its pixels are
        // read.
        al_hold_bitmap_drawing(false);
    }

    // The colour at (dx, dy) within the cell at (row, column).
    Rgb cell_pixel(int row, int column, int dx, int dy)
    {
        // Columns run along x and rows along y: with 40-pixel tiles, (7, 7) in the cell at row 5,
        // column 7 is the picture's pixel (287, 207).
        return pixel_at(picture, TILE_SIZE * column + dx, TILE_SIZE * row + dy);
    }

    Media media;
    ALLEGRO_BITMAP *picture;
};

TEST_F(Drawing, EachCellShowsTheTileSheetRegionOfItsCode)
{
    // Neighbouring cells always get different codes, and swapping row and column shows too: cell
    // (1, 2) holds 5 % 3 = 2, cell (2, 1) holds 4 % 3 = 1.
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            game.board[r][c] = (int16_t)((r + 2 * c) % 3);
    // Players off to a corner that is checked separately.
    right_player.row = left_player.row = 0;
    right_player.column = left_player.column = 0;
    draw(0);

    for (int r = 0; r < BOARD_ROWS; r++) {
        for (int c = 0; c < BOARD_COLS; c++) {
            if (r == 0 && c == 0)
                continue;
            Rgb want = TILE_COLORS[(r + 2 * c) % 3];
            // The four corners catch a sheet region that is a pixel off; (25, 10) lies inside,
            // clear of the hole checked below.
            for (auto [dx, dy] : {std::pair{0, 0}, {39, 0}, {0, 39}, {39, 39}, {25, 10}})
                ASSERT_EQ(cell_pixel(r, c, dx, dy), want)
                    << "cell (" << r << ", " << c << ") at (" << dx << ", " << dy << ")";
            // The hole in the floor tile shows the grey the window is cleared to.
            if ((r + 2 * c) % 3 == TILE_EMPTY) {
                ASSERT_TRUE(close_to(cell_pixel(r, c, 19, 19), CLEAR_GREY))
                    << "cell (" << r << ", " << c << ") shows " << cell_pixel(r, c, 19, 19);
            }
        }
    }
}

// The marker is at (7, 7) in the unturned cell. A horizontal flip takes it to x = 39 - 7 = 32. For
// "up" the vertical flip comes first, giving (7, 32), and the three-quarter turn clockwise then
// brings it to (32, 32).
struct Facing {
    const char *name;
    int flags;
    float angle;
    int marker_dx, marker_dy;  // where the frame's top-left marker ends up
};

// A sprite faces right as drawn; the other facings flip and turn it about
// the centre of its cell.
const Facing FACINGS[] = {
    {"right", 0, 0.0f, 7, 7},
    {"left", FLIP_HORIZONTAL, 0.0f, 32, 7},
    {"down", 0, 1.57f, 32, 7},
    {"up", FLIP_VERTICAL, 4.71f, 32, 32},
};

TEST_F(Drawing, PlayersAreCentredTintedFlippedAndTurnedToTheirFacing)
{
    for (bool right : {true, false}) {
        for (const Facing &facing : FACINGS) {
            SCOPED_TRACE(std::string(right ? "right player " : "left player ") + facing.name);
            reset_game(&game);
            // Player's initialiser takes the column before the row: {7, 5, ...} is row 5, column
            // 7, read back below as cell_pixel(5, 7, ...). The other player stands at row 13,
            // column 0, out of the way.
            Player *player = right ? &right_player : &left_player;
            Player *other = right ? &left_player : &right_player;
            *player = Player{7, 5, facing.angle, facing.flags, 0};
            *other = Player{0, 13, 0.0f, 0, 0};
            draw(3);

            int v = sprite_level(3);
            Rgb body = right ? Rgb{v, v, 0} : Rgb{0, 0, v};
            Rgb marker = right ? RIGHT_YELLOW : LEFT_BLUE;
            Rgb tile = TILE_COLORS[game.board[5][7]];
            // One of the four places must show the marker and the other three the body, so a wrong
            // flip or turn fails both where the marker is missing and where it turns up.
            for (auto [dx, dy] : {std::pair{7, 7}, {32, 7}, {7, 32}, {32, 32}}) {
                bool is_marker = dx == facing.marker_dx && dy == facing.marker_dy;
                EXPECT_TRUE(close_to(cell_pixel(5, 7, dx, dy), is_marker ? marker : body))
                    << "at (" << dx << ", " << dy << ") in the cell: " << cell_pixel(5, 7, dx, dy);
            }
            // The frame's transparent border lies on the cell's edge, so the
            // tile shows there and the sprite does not spill over.
            for (auto [dx, dy] : {std::pair{1, 20}, {38, 20}, {20, 1}, {20, 38}})
                EXPECT_EQ(cell_pixel(5, 7, dx, dy), tile) << "at (" << dx << ", " << dy << ")";
            for (auto [dx, dy] : {std::pair{5, 5}, {34, 5}, {5, 34}, {34, 34}})
                EXPECT_NE(cell_pixel(5, 7, dx, dy), tile) << "at (" << dx << ", " << dy << ")";
        }
    }
}

TEST_F(Drawing, AfterAResetTheRightPlayerFacesLeftAndTheLeftPlayerRight)
{
    draw(0);
    int v = sprite_level(0);
    EXPECT_TRUE(close_to(cell_pixel(14, 19, 32, 7), RIGHT_YELLOW));
    // The parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE(close_to(cell_pixel(14, 19, 7, 7), (Rgb{v, v, 0})));
    EXPECT_TRUE(close_to(cell_pixel(14, 0, 7, 7), LEFT_BLUE));
    EXPECT_TRUE(close_to(cell_pixel(14, 0, 32, 7), (Rgb{0, 0, v})));
}

TEST_F(Drawing, BothPlayersShowTheFrameOfTheAnimation)
{
    for (int frame = 0; frame < ANIM_FRAMES; frame++) {
        draw(frame);
        int v = sprite_level(frame);
        EXPECT_TRUE(close_to(cell_pixel(14, 19, 20, 28), (Rgb{v, v, 0}))) << "frame " << frame;
        EXPECT_TRUE(close_to(cell_pixel(14, 0, 20, 28), (Rgb{0, 0, v}))) << "frame " << frame;
    }
}

TEST_F(Drawing, TheLeftPlayerLiesOverTheRightOnASharedCell)
{
    // Both sprites cover the same pixels, so only the order of drawing decides the colour: blue
    // shows that the left player is drawn last.
    right_player = Player{4, 4, 0.0f, 0, 0};
    left_player = Player{4, 4, 0.0f, 0, 0};
    draw(2);
    int v = sprite_level(2);
    EXPECT_TRUE(close_to(cell_pixel(4, 4, 20, 28), (Rgb{0, 0, v}))) << cell_pixel(4, 4, 20, 28);
}

TEST_F(Drawing, ScoresArePaddedToThreeDigitsAtFixedPlacesInThePlayersColours)
{
    const struct {
        int score;
        const char *text;
    } cases[] = {{0, "  0"}, {7, "  7"}, {42, " 42"}, {190, "190"}};
    for (const auto &left : cases) {
        for (const auto &right : cases) {
            left_player.score = left.score;
            right_player.score = right.score;
            // All sixteen pairs of scores use the same picture; digits of the pair before would
            // otherwise stay under the new ones.
            al_clear_to_color(al_map_rgb(0, 0, 0));
            draw_scores(&media.pictures, &game);
            EXPECT_EQ(read_left_score(picture), left.text);
            EXPECT_EQ(read_right_score(picture), right.text);
        }
    }
}

TEST_F(Drawing, EndTextsStandInTheTopRow)
{
    al_clear_to_color(al_map_rgb(0, 0, 0));
    draw_end_screen(&media.pictures, true);
    EXPECT_EQ(read_end_title(picture), END_TITLE);
    EXPECT_EQ(read_end_hint(picture), END_HINT);
    // The end texts are a touch off white: blue 250.
    EXPECT_EQ(pixel_at(picture, END_TITLE_X + 2, TEXT_Y + 1 + 0), END_WHITE);
}

}  // namespace
