// Passes of the frame loop in a real window, with the clock, the keyboard
// snapshots and the event queue scripted and every flipped picture kept.

#include <unistd.h>

#include <chrono>

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include "private_display.h"
#include "private_sound.h"
#include "fitted_picture.h"
#include "frame_loop.h"
#include "pacing.h"
#include "full_screen.h"
#include "game/game_state.h"
#include "game/rules.h"
#include "startup.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input.h"
#include "fakes/fixtures.h"
#include "harness/game_facts.h"

namespace {

ALLEGRO_EVENT event_of_type(ALLEGRO_EVENT_TYPE type)
{
    ALLEGRO_EVENT event{};
    event.type = type;
    return event;
}

class FrameLoopTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The windows go to an Xvfb of the test's own, never to a desktop,
        // and start-up's sound to no server at all.
        use_private_display();
        use_no_sound_server();
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_install_keyboard());
        ASSERT_TRUE(al_init_image_addon());
        ASSERT_TRUE(al_init_font_addon());
    }

    void SetUp() override
    {
        reset_fake_input();
        fake_time = 0.0;
        fake_time_per_reading = 0.0;
        display = al_create_display(WINDOW_WIDTH, WINDOW_HEIGHT);
        ASSERT_NE(display, nullptr) << "no window in the private Xvfb";
        queue = al_create_event_queue();
        al_register_event_source(queue, al_get_display_event_source(display));
        media = make_fixture_media();
        destroy_names = {{media.right_sprite, "right_sprite"}, {media.left_sprite, "left_sprite"}};
        loop = FrameLoop{};
        reset_game(&game);
    }

    void TearDown() override
    {
        reset_fake_input();
        release_media(&media);
        if (queue)
            al_destroy_event_queue(queue);
        if (display)
            al_destroy_display(display);
    }

    // One pass at the given time with the given keys down; returns how it ended.
    PassEnd pass_at(double time, ALLEGRO_KEYBOARD_STATE keys = {})
    {
        fake_time = time;
        fake_keys = keys;
        return run_pass(display, queue, &media, &loop);
    }

    ALLEGRO_BITMAP *last_picture()
    {
        return flipped_pictures.empty() ? nullptr : flipped_pictures.back();
    }

    Rgb cell_pixel(ALLEGRO_BITMAP *picture, int row, int column, int dx, int dy)
    {
        return pixel_at(picture, TILE_SIZE * column + dx, TILE_SIZE * row + dy);
    }

    ALLEGRO_DISPLAY *display = nullptr;
    ALLEGRO_EVENT_QUEUE *queue = nullptr;
    Media media{};
    FrameLoop loop{};
};

TEST_F(FrameLoopTest, APickupTakenShowsOnTheScoreAtOnceAndEmptyFromTheNextPass)
{
    // A short game played through the loop itself: 0.06 s a pass, Up held in
    // the second pass, whose step is due, and Escape in the fourth.
    time_per_snapshot = 0.06;
    key_script = {keys_down({}), keys_down({ALLEGRO_KEY_UP}), keys_down({}),
                  keys_down({ALLEGRO_KEY_ESCAPE})};
    EXPECT_EQ(run_frame_loop(display, queue, &media, &loop, false), 0);
    display = nullptr;
    queue = nullptr;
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
    loop.anim_frame = 4;
    loop.anim_clock.last = 0.15;
    ASSERT_EQ(pass_at(0.2, keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_SPACE})), PASS_DONE);
    ALLEGRO_BITMAP *restarting = last_picture();
    // The scores were drawn before the restart; the end texts are asked for after it.
    EXPECT_EQ(read_right_score(restarting), "101");
    EXPECT_NE(read_end_title(restarting), END_TITLE);
    EXPECT_NE(read_end_hint(restarting), END_HINT);
    // A restart leaves the clocks and the animation as they were.
    EXPECT_EQ(loop.step_clock.last, 0.2);
    EXPECT_EQ(loop.anim_frame, 4);
    EXPECT_EQ(loop.anim_clock.last, 0.15);

    // Space still held, no step due: a fresh board, both scores at 0.
    ASSERT_EQ(pass_at(0.21, keys_down({ALLEGRO_KEY_SPACE})), PASS_DONE);
    ALLEGRO_BITMAP *fresh = last_picture();
    EXPECT_EQ(read_right_score(fresh), "  0");
    EXPECT_EQ(read_left_score(fresh), "  0");
    EXPECT_EQ(cell_pixel(fresh, 13, 19, 1, 1), TILE_COLORS[TILE_PICKUP]);
    EXPECT_EQ(cell_pixel(fresh, 0, 3, 1, 1), TILE_COLORS[TILE_PICKUP]);
}

TEST_F(FrameLoopTest, SpaceWhileTheEndTextsShowGivesOneLastPictureOfTheFinishedGame)
{
    take_all_but_one(&game);
    ASSERT_EQ(pass_at(0.2, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    ASSERT_EQ(pass_at(0.25, keys_down({ALLEGRO_KEY_SPACE})), PASS_DONE);
    ALLEGRO_BITMAP *restarting = last_picture();
    EXPECT_EQ(read_right_score(restarting), "101");
    EXPECT_NE(read_end_title(restarting), END_TITLE);
    EXPECT_EQ(cell_pixel(restarting, 0, 3, 1, 1), TILE_COLORS[TILE_EMPTY]);

    ASSERT_EQ(pass_at(0.26), PASS_DONE);
    EXPECT_EQ(read_right_score(last_picture()), "  0");
    EXPECT_EQ(cell_pixel(last_picture(), 0, 3, 1, 1), TILE_COLORS[TILE_PICKUP]);
}

TEST_F(FrameLoopTest, OnlyTheSnapshotOfAPassWithADueStepMovesAndAStepWithoutKeysRunsTheClock)
{
    ASSERT_EQ(pass_at(0.05, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_EQ(loop.step_clock.last, 0.0);
    ASSERT_EQ(pass_at(0.15), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 14);
    EXPECT_DOUBLE_EQ(loop.step_clock.last, 0.1);
    // Up held from here: the next step is due an interval after the last
    // fell due.
    ASSERT_EQ(pass_at(0.19, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 14);
    ASSERT_EQ(pass_at(0.2, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 13);
}

// A flipped picture as plain pixels, for the harness's comparisons.
Picture picture_of(ALLEGRO_BITMAP *bitmap)
{
    Picture picture = blank_picture(al_get_bitmap_width(bitmap), al_get_bitmap_height(bitmap));
    al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READONLY);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            picture.at(x, y) = pixel_at(bitmap, x, y);
    al_unlock_bitmap(bitmap);
    return picture;
}

// --- The pause ----------------------------------------------------------------

TEST_F(FrameLoopTest, WhilePausedNothingMovesNothingIsTakenAndThePictureStaysTheSame)
{
    loop.anim_frame = 2;
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    ALLEGRO_BITMAP *before = last_picture();
    ASSERT_EQ(pass_at(0.06, keys_down({ALLEGRO_KEY_P})), PASS_DONE);
    ALLEGRO_BITMAP *paused = last_picture();
    EXPECT_TRUE(loop.paused);
    EXPECT_FALSE(picture_of(paused) == picture_of(before)) << "nothing shows the pause";
    // Let go of P, hold Up and W for a second of passes.
    for (double t = 0.07; t < 1.1; t += 0.02) {
        ASSERT_EQ(pass_at(t, keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_W})), PASS_DONE);
        ASSERT_TRUE(picture_of(last_picture()) == picture_of(paused)) << "at " << t << " s";
    }
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 14);
    EXPECT_EQ(game.players[LEFT_SIDE].row, 14);
    EXPECT_EQ(game.board[13][19], TILE_PICKUP);
    EXPECT_EQ(loop.anim_frame, 2);
}

TEST_F(FrameLoopTest, AfterAPauseTheClocksPickUpWhereTheyStoodWithNoBurst)
{
    // The last step and frame at 1.0; P at 1.04, five seconds of pause.
    const ALLEGRO_KEYBOARD_STATE up = keys_down({ALLEGRO_KEY_UP});
    loop.step_clock.last = 1.0;
    loop.anim_clock.last = 1.0;
    game.players[RIGHT_SIDE].row = 13;
    game.board[12][19] = TILE_EMPTY;
    game.board[11][19] = TILE_EMPTY;
    ASSERT_EQ(pass_at(1.04, keys_down({ALLEGRO_KEY_P})), PASS_DONE);
    for (double t = 1.1; t < 6.0; t += 0.5)
        ASSERT_EQ(pass_at(t, up), PASS_DONE);
    ASSERT_EQ(pass_at(6.04, keys_down({ALLEGRO_KEY_P, ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_FALSE(loop.paused);
    // Where the clocks stood: 0.04 of 0.1 s gone, the rest to come.
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 13);
    ASSERT_EQ(pass_at(6.09, up), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 13) << "a step before its time";
    EXPECT_EQ(loop.anim_frame, 0);
    ASSERT_EQ(pass_at(6.11, up), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 12);
    EXPECT_EQ(loop.anim_frame, 1);
    ASSERT_EQ(pass_at(6.13, up), PASS_DONE);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 12) << "a burst of steps after the pause";
    EXPECT_EQ(loop.anim_frame, 1) << "a burst of frames after the pause";
}

TEST_F(FrameLoopTest, POnTheEndScreenChangesNothing)
{
    take_all(&game);
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    ASSERT_EQ(pass_at(0.06, keys_down({ALLEGRO_KEY_P})), PASS_DONE);
    EXPECT_FALSE(loop.paused);
    EXPECT_EQ(read_end_title(last_picture()), END_TITLE);
    ASSERT_EQ(pass_at(0.2, keys_down({ALLEGRO_KEY_W})), PASS_DONE);
    EXPECT_EQ(game.players[LEFT_SIDE].row, 13) << "the players walk on the end screen as before";
}

// --- The pace ---------------------------------------------------------------

// Two seconds of real time of the loop, its clock the real one and the
// left player walking back and forth along an empty bottom row: the
// pictures drawn and the cells walked.
struct Paced {
    int pictures = 0;
    int steps = 0;
    double seconds = 0;
};

Paced two_seconds_of(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, Media *media,
                     FrameLoop *loop, bool paced)
{
    for (int c = 0; c < BOARD_COLS; c++)
        game.board[14][c] = TILE_EMPTY;
    Paced seen;
    keep_flipped_pictures = false;
    auto start = std::chrono::steady_clock::now();
    int column = game.players[LEFT_SIDE].column;
    fake_keys = keys_down({ALLEGRO_KEY_D});
    after_flip = [&] {
        seen.pictures++;
        seen.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fake_time = seen.seconds;
        int now_at = game.players[LEFT_SIDE].column;
        seen.steps += now_at != column;
        column = now_at;
        if (seen.seconds >= 2.0)
            fake_keys = keys_down({ALLEGRO_KEY_ESCAPE});
        else if (column == BOARD_COLS - 1)
            fake_keys = keys_down({ALLEGRO_KEY_A});
        else if (column == 0)
            fake_keys = keys_down({ALLEGRO_KEY_D});
    };
    EXPECT_EQ(run_frame_loop(display, queue, media, loop, paced), 0);
    printf("%s: %d pictures and %d steps in %.2f s\n", paced ? "paced" : "unpaced", seen.pictures,
           seen.steps, seen.seconds);
    return seen;
}

TEST_F(FrameLoopTest, PacedAPictureARefreshAndTenStepsASecondUnpacedManyMorePictures)
{
    // Xvfb names no refresh rate: the loop takes 60 a second.
    ASSERT_EQ(refresh_rate(display), DEFAULT_REFRESH_RATE);
    Paced paced = two_seconds_of(display, queue, &media, &loop, true);
    display = nullptr;
    queue = nullptr;
    // Wide bands: only running flat out, or stalling, fails them.
    EXPECT_GE(paced.pictures, 90);
    EXPECT_LE(paced.pictures, 150);
    // A step can only be lost to a stall, never gained.
    EXPECT_LE(paced.steps / paced.seconds, 10.5);
    EXPECT_GE(paced.steps / paced.seconds, 8.0);

    // Again in a new window, flat out.
    release_media(&media);
    SetUp();
    Paced unpaced = two_seconds_of(display, queue, &media, &loop, false);
    display = nullptr;
    queue = nullptr;
    EXPECT_GE(unpaced.pictures, 2 * paced.pictures);
    EXPECT_LE(unpaced.steps / unpaced.seconds, 10.5);
}

// --- The computer at a side ------------------------------------------------------

// The computer plays the right side; the right player's keys are held all
// along, W for the left player. A second computer with the same seed,
// asked on a copy of the same game before each step, shows where the right
// player must go: the computer's way, not the keys'.
TEST_F(FrameLoopTest, TheComputersSideIgnoresItsKeysAndTheOtherSideWalksByThem)
{
    let_the_computer_play(&loop, RIGHT_SIDE, LEVEL_NORMAL, 7);
    Computer twin;
    start_computer(&twin, LEVEL_NORMAL, 7);
    const ALLEGRO_KEYBOARD_STATE keys =
        keys_down({ALLEGRO_KEY_LEFT, ALLEGRO_KEY_DOWN, ALLEGRO_KEY_RIGHT, ALLEGRO_KEY_W});
    int moved = 0;
    for (int step = 1; step <= 30; step++) {
        GameState copy = game;
        Commands twin_commands = {};
        twin_commands.moves[RIGHT_SIDE] = computer_moves(&twin, &copy, RIGHT_SIDE);
        twin_commands.moves[LEFT_SIDE] = MOVE_UP;
        step_players(&copy, &twin_commands);
        ASSERT_EQ(pass_at(0.1 * step + 0.01, keys), PASS_DONE);
        ASSERT_EQ(game.players[RIGHT_SIDE].row, copy.players[RIGHT_SIDE].row) << "step " << step;
        ASSERT_EQ(game.players[RIGHT_SIDE].column, copy.players[RIGHT_SIDE].column)
            << "step " << step;
        moved += game.players[RIGHT_SIDE].column != 19 || game.players[RIGHT_SIDE].row != 14;
    }
    EXPECT_GT(moved, 0) << "the computer never left its start";
    EXPECT_EQ(game.players[LEFT_SIDE].row, 13) << "W walked the left player up to the wall";
    EXPECT_GE(game.players[RIGHT_SIDE].score, 5);
}

TEST_F(FrameLoopTest, PlayingBothSidesANewGameStartsBySelfAFewSecondsAfterTheEnd)
{
    let_the_computer_play(&loop, RIGHT_SIDE, LEVEL_EASY, 1);
    let_the_computer_play(&loop, LEFT_SIDE, LEVEL_EASY, 2);
    take_all_but_one(&game);
    double t = 0.1;
    for (; !game_over(&game) && t < 30; t += 0.1)
        ASSERT_EQ(pass_at(t), PASS_DONE);
    ASSERT_TRUE(game_over(&game)) << "the computer never took the last coin";
    double ended = t - 0.1;
    ASSERT_EQ(pass_at(ended + DEMO_RESTART_SECONDS - 0.05), PASS_DONE);
    EXPECT_TRUE(game_over(&game)) << "a new game before its time";
    ASSERT_EQ(pass_at(ended + DEMO_RESTART_SECONDS + 0.05), PASS_DONE);
    EXPECT_FALSE(game_over(&game));
    EXPECT_EQ(game.players[RIGHT_SIDE].score + game.players[LEFT_SIDE].score, 0);
}

TEST_F(FrameLoopTest, WithAPersonAtOneSideTheEndWaitsForSpace)
{
    let_the_computer_play(&loop, RIGHT_SIDE, LEVEL_HARD, 3);
    take_all_but_one(&game);
    double t = 0.1;
    for (; !game_over(&game) && t < 30; t += 0.1)
        ASSERT_EQ(pass_at(t), PASS_DONE);
    ASSERT_TRUE(game_over(&game));
    ASSERT_EQ(pass_at(t + 2 * DEMO_RESTART_SECONDS), PASS_DONE);
    EXPECT_TRUE(game_over(&game));
    ASSERT_EQ(pass_at(t + 2 * DEMO_RESTART_SECONDS + 0.1, keys_down({ALLEGRO_KEY_SPACE})), PASS_DONE);
    EXPECT_FALSE(game_over(&game));
}

// --- Focus -----------------------------------------------------------------

TEST_F(FrameLoopTest, KeysHeldWhenTheFocusGoesCountAsUpUntilPressedAgain)
{
    // fake_keys plays the library's keyboard state: D stays down in it
    // because its release went to another window.
    game.players[LEFT_SIDE].row = 13;
    fake_keys = keys_down({ALLEGRO_KEY_D});
    fake_time = 0.2;
    ASSERT_EQ(run_pass(display, queue, &media, &loop), PASS_DONE);
    ASSERT_EQ(game.players[LEFT_SIDE].column, 1);

    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT));
    for (double t : {0.4, 0.6}) {
        fake_time = t;
        ASSERT_EQ(run_pass(display, queue, &media, &loop), PASS_DONE);
        EXPECT_EQ(game.players[LEFT_SIDE].column, 1) << "a step at " << t << " s after the focus went";
    }
    EXPECT_EQ(keyboard_uninstalls, 1);

    // Back in the window nothing moves until D is pressed there again.
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_IN));
    fake_time = 0.8;
    ASSERT_EQ(run_pass(display, queue, &media, &loop), PASS_DONE);
    EXPECT_EQ(game.players[LEFT_SIDE].column, 1);
    fake_keys = keys_down({ALLEGRO_KEY_D});
    fake_time = 1.0;
    ASSERT_EQ(run_pass(display, queue, &media, &loop), PASS_DONE);
    EXPECT_EQ(game.players[LEFT_SIDE].column, 2);
    EXPECT_EQ(keyboard_uninstalls, 1) << "only losing the focus forgets the keys";
}

TEST_F(FrameLoopTest, AKeyboardThatCannotBeSetUpAgainEndsTheGameWithAMessage)
{
    keyboard_install_fails = true;
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_EXPOSE));
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT));
    testing::internal::CaptureStderr();
    int code = run_frame_loop(display, queue, &media, &loop, false);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(flipped_pictures.size(), 1u);
    EXPECT_NE(said.find("keyboard"), std::string::npos) << said;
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

TEST_F(FrameLoopTest, TheEscapeExitDestroysBothSpritesThenTheWindowAndReturnsZero)
{
    fake_keys = keys_down({ALLEGRO_KEY_ESCAPE});
    fake_time = 0.05;
    EXPECT_EQ(run_frame_loop(display, queue, &media, &loop, false), 0);
    EXPECT_EQ(flipped_pictures.size(), 1u);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"bitmap:right_sprite", "bitmap:left_sprite",
                                                   "display"}));
    display = nullptr;
    queue = nullptr;  // went with the library's objects of the window
}

TEST_F(FrameLoopTest, TheCloseExitReturnsZeroAndLeavesTheRestToTheLibrary)
{
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_EXPOSE));
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_CLOSE));
    EXPECT_EQ(run_frame_loop(display, queue, &media, &loop, false), 0);
    EXPECT_EQ(flipped_pictures.size(), 1u);
    EXPECT_TRUE(destroyed.empty());
}

// --- The picture at another size, as after the switch to full screen ------

TEST_F(FrameLoopTest, AtAnotherSizeThePictureIsFittedOnBlackAndBackAt800x600ItIsAsBefore)
{
    // Players away from their corners and a score, so that the check sees
    // sprites and text as well as tiles; the clock stays put, so every
    // pass draws the same game.
    game.players[RIGHT_SIDE] = Player{9, 7, 1.5707964f, 0, 3};
    game.players[LEFT_SIDE] = Player{4, 3, 0.0f, ALLEGRO_FLIP_HORIZONTAL, 12};
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    Picture windowed = picture_of(last_picture());

    // Each pixel of the picture read where the centre of a screen pixel
    // falls inside it when enlarged by the fit; around it, black.
    ASSERT_TRUE(al_resize_display(display, 1000, 700)) << "the bare X server kept the size";
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    Picture fitted = picture_of(last_picture());
    ASSERT_EQ(fitted.width, 1000);
    ASSERT_EQ(fitted.height, 700);
    EXPECT_EQ(bar_off_black(fitted), "") << "the first pixel around the board that is not black";
    EXPECT_TRUE(picture_in(fitted) == windowed) << "the fitted picture differs from the window's";

    ASSERT_TRUE(al_resize_display(display, WINDOW_WIDTH, WINDOW_HEIGHT));
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    EXPECT_TRUE(picture_of(last_picture()) == windowed)
        << "back at 800x600 the picture differs from the first";
}

TEST_F(FrameLoopTest, OnAScreenSmallerThanTheWindowTheWholeBoardShowsShrunk)
{
    ASSERT_TRUE(al_resize_display(display, 640, 480));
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

TEST_F(FrameLoopTest, TheEscapeExitAfterFullScreenAlsoDestroysTheCanvasBeforeTheWindow)
{
    ASSERT_TRUE(al_resize_display(display, 1000, 700));
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    ASSERT_NE(loop.canvas, nullptr);
    destroy_names.push_back({loop.canvas, "canvas"});
    fake_keys = keys_down({ALLEGRO_KEY_ESCAPE});
    EXPECT_EQ(run_frame_loop(display, queue, &media, &loop, false), 0);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"bitmap:right_sprite", "bitmap:left_sprite",
                                                   "bitmap:canvas", "display"}));
    display = nullptr;
    queue = nullptr;
}

// --- Start-up with the real media --------------------------------------------

class StartUpTest : public FrameLoopTest {
protected:
    void SetUp() override
    {
        reset_fake_input();
        ASSERT_EQ(chdir(DROMELKA_SOURCE_DIR), 0);
    }
};

TEST_F(StartUpTest, OpensTheWindowLoadsTheMediaAndHoldsStillForTheFirstInterval)
{
    game = GameState{};
    fake_time = 20.0;
    fake_time_per_reading = 0.01;
    ASSERT_TRUE(start_up(&display, &queue, &media, &loop));
    fake_time_per_reading = 0.0;

    EXPECT_EQ(al_get_display_width(display), WINDOW_WIDTH);
    EXPECT_EQ(al_get_display_height(display), WINDOW_HEIGHT);
    ASSERT_NE(media.font, nullptr);
    ASSERT_NE(media.tile_sheet, nullptr);
    ASSERT_NE(media.right_sprite, nullptr);
    ASSERT_NE(media.left_sprite, nullptr);
    EXPECT_NE(media.right_sprite, media.left_sprite);
    EXPECT_NE(media.cursor, nullptr);
    // The animation clock is read first, the movement clock right after.
    EXPECT_LT(loop.anim_clock.last, loop.step_clock.last);
    EXPECT_EQ(loop.anim_frame, 0);
    EXPECT_FALSE(al_key_down(&loop.keys, ALLEGRO_KEY_ESCAPE));
    EXPECT_EQ(game.players[RIGHT_SIDE].column, 19);
    EXPECT_EQ(game.board[0][0], TILE_WALL);

    // However fast the passes come, nothing moves in the first 0.1 s.
    destroy_names = {{media.right_sprite, "right_sprite"}, {media.left_sprite, "left_sprite"}};
    for (double t = loop.step_clock.last; t <= loop.anim_clock.last + 0.0999; t += 0.02) {
        ASSERT_EQ(pass_at(t, keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_W})), PASS_DONE);
        EXPECT_EQ(game.players[RIGHT_SIDE].row, 14);
        EXPECT_EQ(game.players[LEFT_SIDE].row, 14);
        EXPECT_EQ(loop.anim_frame, 0);
    }

    // Destroying one sprite leaves the other drawable: they are two bitmaps.
    fake_keys = keys_down({ALLEGRO_KEY_ESCAPE});
    EXPECT_EQ(run_frame_loop(display, queue, &media, &loop, false), 0);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"bitmap:right_sprite", "bitmap:left_sprite",
                                                   "display"}));
    display = nullptr;
    queue = nullptr;
}

}  // namespace
