// Passes of the frame loop in a real window, with the clock, the keyboard
// snapshots and events and the window's events scripted and every flipped
// picture kept: what a pass draws, the exits, the picture at another size
// and start-up with the real media.

#include <unistd.h>

#include "fitted_picture.h"
#include "frame_loop_fixture.h"
#include "program/full_screen.h"
#include "program/startup.h"

namespace {

TEST_F(FrameLoopTest, APickupTakenShowsOnTheScoreAtOnceAndEmptyFromTheNextPass)
{
    // A short game played through the loop itself: 0.06 s a pass, Up held in
    // the second pass, whose step is due, and Escape in the fourth.
    time_per_snapshot = 0.06;
    key_script = {keys_down({}), keys_down({ALLEGRO_KEY_UP}), keys_down({}),
                  keys_down({ALLEGRO_KEY_ESCAPE})};
    EXPECT_EQ(run_frame_loop(&loop, &match, false), PASS_ESCAPE);
    ASSERT_EQ(flipped_pictures.size(), 4u);

    ALLEGRO_BITMAP *before = flipped_pictures[0];
    EXPECT_EQ(read_right_score(before), "  0");
    EXPECT_EQ(cell_pixel(before, 13, 19, 1, 1), TILE_COLORS[TILE_PICKUP]);

    ALLEGRO_BITMAP *taking = flipped_pictures[1];
    EXPECT_EQ(read_right_score(taking), "  1");
    EXPECT_EQ(read_left_score(taking), "  0");
    // The board was drawn before the move, so the pickup still shows around
    // the sprite, which already stands on it.
    EXPECT_EQ(cell_pixel(taking, 13, 19, 1, 1), TILE_COLORS[TILE_PICKUP]);
    EXPECT_NE(cell_pixel(taking, 13, 19, 20, 28), TILE_COLORS[TILE_PICKUP]);
    EXPECT_EQ(cell_pixel(taking, 14, 19, 20, 28), TILE_COLORS[TILE_EMPTY]);

    for (ALLEGRO_BITMAP *after : {flipped_pictures[2], flipped_pictures[3]}) {
        EXPECT_EQ(cell_pixel(after, 13, 19, 1, 1), TILE_COLORS[TILE_EMPTY]);
        EXPECT_EQ(read_right_score(after), "  1");
    }
}

TEST_F(FrameLoopTest, TextsLieOverTheSprites)
{
    game.board[0][18] = TILE_EMPTY;
    game.players[LEFT_SIDE] = Player{18, 0, 0.0f, 0, 0};
    game.players[RIGHT_SIDE].score = 188;
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    EXPECT_EQ(read_right_score(last_picture()), "188");
}

TEST_F(FrameLoopTest, EndTextsComeWithTheLastPickupAndStayWhilePlayersWalk)
{
    take_all_but_one(&game);
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    EXPECT_NE(read_end_title(last_picture()), END_TITLE);

    ASSERT_EQ(pass_at(0.2, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    ALLEGRO_BITMAP *last = last_picture();
    EXPECT_EQ(read_right_score(last), "101");
    EXPECT_EQ(read_left_score(last), " 89");
    EXPECT_EQ(read_end_title(last), END_TITLE);
    EXPECT_EQ(read_end_hint(last), END_HINT);

    ASSERT_EQ(pass_at(0.4, keys_down({ALLEGRO_KEY_W})), PASS_DONE);
    EXPECT_EQ(game.players[LEFT_SIDE].row, 13);
    EXPECT_EQ(read_end_title(last_picture()), END_TITLE);
}

TEST_F(FrameLoopTest, SpaceWithTheLastPickupRestartsInThatPassWithoutEndTexts)
{
    take_all_but_one(&game);
    match.anim_frame = 4;
    match.anim_clock.last = 0.15;
    ASSERT_EQ(pass_at(0.2, keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_SPACE})), PASS_DONE);
    ALLEGRO_BITMAP *restarting = last_picture();
    // The scores were drawn before the restart; the end texts are asked for after it.
    EXPECT_EQ(read_right_score(restarting), "101");
    EXPECT_NE(read_end_title(restarting), END_TITLE);
    EXPECT_NE(read_end_hint(restarting), END_HINT);
    // A restart leaves the clocks and the animation as they were.
    EXPECT_EQ(match.step_clock.last, 0.2);
    EXPECT_EQ(match.anim_frame, 4);
    EXPECT_EQ(match.anim_clock.last, 0.15);

    // Space still held, no step due: a fresh board, both scores at 0.
    ASSERT_EQ(pass_at(0.21, keys_down({ALLEGRO_KEY_SPACE})), PASS_DONE);
    ALLEGRO_BITMAP *fresh = last_picture();
    EXPECT_EQ(read_right_score(fresh), "  0");
    EXPECT_EQ(read_left_score(fresh), "  0");
    EXPECT_EQ(cell_pixel(fresh, 13, 19, 1, 1), TILE_COLORS[TILE_PICKUP]);
    EXPECT_EQ(cell_pixel(fresh, 0, 3, 1, 1), TILE_COLORS[TILE_PICKUP]);
}

TEST_F(FrameLoopTest, SpaceTappedOnTheEndScreenStartsTheNextGameAtTheNextStep)
{
    take_all_but_one(&game);
    ASSERT_EQ(pass_at(0.2, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    tap(ALLEGRO_KEY_SPACE);
    ASSERT_EQ(pass_at(0.25), PASS_DONE);
    EXPECT_EQ(read_end_title(last_picture()), END_TITLE) << "a new game before the step";
    // The step that starts it shows the finished game once more, without
    // its end texts.
    ASSERT_EQ(pass_at(0.31), PASS_DONE);
    ALLEGRO_BITMAP *restarting = last_picture();
    EXPECT_EQ(read_right_score(restarting), "101");
    EXPECT_NE(read_end_title(restarting), END_TITLE);
    EXPECT_EQ(cell_pixel(restarting, 0, 3, 1, 1), TILE_COLORS[TILE_EMPTY]);

    ASSERT_EQ(pass_at(0.32), PASS_DONE);
    EXPECT_EQ(read_right_score(last_picture()), "  0");
    EXPECT_EQ(cell_pixel(last_picture(), 0, 3, 1, 1), TILE_COLORS[TILE_PICKUP]);
}

TEST_F(FrameLoopTest, AKeyTappedBetweenTwoStepsMovesAtTheNextAndAStepWithoutKeysRunsTheClock)
{
    game.board[12][19] = TILE_EMPTY;
    // Up down and up again before the pass at 0.05: no snapshot holds it.
    tap(ALLEGRO_KEY_UP);
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    EXPECT_EQ(match.step_clock.last, 0.0);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 14);
    ASSERT_EQ(pass_at(0.15), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 13);
    EXPECT_DOUBLE_EQ(match.step_clock.last, 0.1);
    // No key at the next step: the clock runs, nobody moves.
    ASSERT_EQ(pass_at(0.2), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 13);
    EXPECT_DOUBLE_EQ(match.step_clock.last, 0.2);
    // Up held from here: the next step is due an interval after the last
    // fell due.
    ASSERT_EQ(pass_at(0.29, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 13);
    ASSERT_EQ(pass_at(0.31, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 12);
}

// --- Exits -----------------------------------------------------------------

TEST_F(FrameLoopTest, EscapeInASnapshotEndsTheNextPassBeforeItPollsOrDraws)
{
    ASSERT_EQ(pass_at(0.05, keys_down({ALLEGRO_KEY_ESCAPE})), PASS_DONE);
    EXPECT_EQ(flipped_pictures.size(), 1u);
    EXPECT_EQ(event_polls, 1);

    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_CLOSE));
    EXPECT_EQ(pass_at(0.06), PASS_ESCAPE);
    EXPECT_EQ(flipped_pictures.size(), 1u);
    EXPECT_EQ(event_polls, 1);
    EXPECT_EQ(fake_events.size(), 1u) << "the waiting close event was taken";
}

TEST_F(FrameLoopTest, ACloseEventEndsThePassAtOnce)
{
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_CLOSE));
    EXPECT_EQ(pass_at(0.5, keys_down({ALLEGRO_KEY_UP})), PASS_CLOSE);
    EXPECT_TRUE(flipped_pictures.empty());
    EXPECT_FALSE(al_key_down(&loop.keys, ALLEGRO_KEY_UP)) << "the pass took a snapshot";
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 14);
}

TEST_F(FrameLoopTest, OneEventIsTakenAPassAndTheRestWaitForLaterPasses)
{
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_EXPOSE));
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_IN));
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_CLOSE));
    EXPECT_EQ(pass_at(0.01), PASS_DONE);
    EXPECT_EQ(pass_at(0.02), PASS_DONE);
    EXPECT_EQ(flipped_pictures.size(), 2u);
    EXPECT_EQ(pass_at(0.03), PASS_CLOSE);
    EXPECT_EQ(flipped_pictures.size(), 2u);
}

// Escape and the window's close leave by the same way: exit code 0, and
// the same teardown, the sprites before the window.
TEST_F(FrameLoopTest, EscapeAndTheCloseLeaveThroughTheSameTeardown)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "the close");
        if (!escape) {
            SetUp();
        }
        if (escape)
            fake_keys = keys_down({ALLEGRO_KEY_ESCAPE});
        else
            fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_CLOSE));
        fake_time = 0.05;
        PassEnd end = run_frame_loop(&loop, &match, false);
        EXPECT_EQ(end, escape ? PASS_ESCAPE : PASS_CLOSE);
        EXPECT_EQ(exit_code(end), 0);
        EXPECT_EQ(flipped_pictures.size(), escape ? 1u : 0u);
        EXPECT_TRUE(destroyed.empty()) << "destroyed before the teardown";
        tear_down(&loop);
        EXPECT_EQ(destroyed, (std::vector<std::string>{"bitmap:right_sprite",
                                                       "bitmap:left_sprite", "display"}));
        release_match(&match);
        reset_fake_input();
    }
}

// --- The picture at another size, as after the switch to full screen ------

TEST_F(FrameLoopTest, AtAnotherSizeThePictureIsFittedOnBlackAndBackAt800x600ItIsAsBefore)
{
    // Players away from their corners and a score, so that the check sees
    // sprites and text as well as tiles; the clock stays put, so every
    // pass draws the same game.
    game.players[RIGHT_SIDE] = Player{9, 7, 1.5707964f, 0, 3};
    game.players[LEFT_SIDE] = Player{4, 3, 0.0f, FLIP_HORIZONTAL, 12};
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    Picture windowed = picture_of(last_picture());

    // Each pixel of the picture read where the centre of a screen pixel
    // falls inside it when enlarged by the fit; around it, black.
    ASSERT_TRUE(al_resize_display(loop.display, 1000, 700)) << "the bare X server kept the size";
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    Picture fitted = picture_of(last_picture());
    ASSERT_EQ(fitted.width, 1000);
    ASSERT_EQ(fitted.height, 700);
    EXPECT_EQ(bar_off_black(fitted), "") << "the first pixel around the board that is not black";
    EXPECT_TRUE(picture_in(fitted) == windowed) << "the fitted picture differs from the window's";

    ASSERT_TRUE(al_resize_display(loop.display, WINDOW_WIDTH, WINDOW_HEIGHT));
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    EXPECT_TRUE(picture_of(last_picture()) == windowed)
        << "back at 800x600 the picture differs from the first";
}

TEST_F(FrameLoopTest, OnAScreenSmallerThanTheWindowTheWholeBoardShowsShrunk)
{
    ASSERT_TRUE(al_resize_display(loop.display, 640, 480));
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    ALLEGRO_BITMAP *shrunk = last_picture();
    ASSERT_EQ(al_get_bitmap_width(shrunk), 640);
    // Cells of 32 pixels from the corner on; a quarter of the way into each,
    // clear of the tile's edges, its hole and the sprites' border.
    std::string wrong;
    for (int row = 0; row < BOARD_ROWS && wrong.empty(); row++)
        for (int column = 0; column < BOARD_COLS && wrong.empty(); column++) {
            bool player = (row == 14 && (column == 0 || column == 19));
            Rgb seen = pixel_at(shrunk, 32 * column + 3, 32 * row + 26);
            if (!player && !close_to(seen, TILE_COLORS[game.board[row][column]]))
                wrong = "cell (" + std::to_string(row) + ", " + std::to_string(column) + ")";
        }
    EXPECT_EQ(wrong, "") << "shows another tile than the board's";
    EXPECT_NE(pixel_at(shrunk, 32 * 19 + 16, 32 * 14 + 16), TILE_COLORS[TILE_EMPTY])
        << "the right player in the bottom-right cell";
}

TEST_F(FrameLoopTest, TheTeardownAfterFullScreenAlsoDestroysTheCanvasBeforeTheWindow)
{
    ASSERT_TRUE(al_resize_display(loop.display, 1000, 700));
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    ASSERT_NE(loop.canvas, nullptr);
    destroy_names.push_back({loop.canvas, "canvas"});
    fake_keys = keys_down({ALLEGRO_KEY_ESCAPE});
    EXPECT_EQ(run_frame_loop(&loop, &match, false), PASS_ESCAPE);
    tear_down(&loop);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"bitmap:right_sprite", "bitmap:left_sprite",
                                                   "bitmap:canvas", "display"}));
}

// --- Start-up with the real media --------------------------------------------

class StartUpTest : public FrameLoopTest {
protected:
    void SetUp() override
    {
        reset_fake_input();
        loop = FrameLoop{};
        start_match(&match, keys_seat(1u << ARROW_KEYS), keys_seat(1u << LETTER_KEYS));
        ASSERT_EQ(chdir(DROMELKA_SOURCE_DIR), 0);
    }
};

TEST_F(StartUpTest, OpensTheWindowLoadsTheMediaAndHoldsStillForTheFirstInterval)
{
    game = GameState{};
    fake_time = 20.0;
    fake_time_per_reading = 0.01;
    ASSERT_TRUE(start_up(&loop, &match));
    fake_time_per_reading = 0.0;

    EXPECT_EQ(al_get_display_width(loop.display), WINDOW_WIDTH);
    EXPECT_EQ(al_get_display_height(loop.display), WINDOW_HEIGHT);
    const Pictures &pictures = loop.media.pictures;
    ASSERT_NE(pictures.font, nullptr);
    ASSERT_NE(pictures.tile_sheet, nullptr);
    ASSERT_NE(pictures.right_sprite, nullptr);
    ASSERT_NE(pictures.left_sprite, nullptr);
    EXPECT_NE(pictures.right_sprite, pictures.left_sprite);
    EXPECT_NE(loop.media.cursor, nullptr);
    // The animation clock is read first, the movement clock right after.
    EXPECT_LT(match.anim_clock.last, match.step_clock.last);
    EXPECT_EQ(match.anim_frame, 0);
    EXPECT_FALSE(al_key_down(&loop.keys, ALLEGRO_KEY_ESCAPE));
    EXPECT_EQ(game.players[RIGHT_SIDE].column, 19);
    EXPECT_EQ(game.board[0][0], TILE_WALL);

    // However fast the passes come, nothing moves in the first 0.1 s.
    destroy_names = {{pictures.right_sprite, "right_sprite"}, {pictures.left_sprite, "left_sprite"}};
    for (double t = match.step_clock.last; t <= match.anim_clock.last + 0.0999; t += 0.02) {
        ASSERT_EQ(pass_at(t, keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_W})), PASS_DONE);
        EXPECT_EQ(game.players[RIGHT_SIDE].row, 14);
        EXPECT_EQ(game.players[LEFT_SIDE].row, 14);
        EXPECT_EQ(match.anim_frame, 0);
    }

    // Destroying one sprite leaves the other drawable: they are two bitmaps.
    fake_keys = keys_down({ALLEGRO_KEY_ESCAPE});
    EXPECT_EQ(run_frame_loop(&loop, &match, false), PASS_ESCAPE);
    tear_down(&loop);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"bitmap:right_sprite", "bitmap:left_sprite",
                                                   "display"}));
}

}  // namespace
