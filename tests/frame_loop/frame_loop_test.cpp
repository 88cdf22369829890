// Passes of the frame loop in a real window, with the clock, the keyboard
// snapshots and events and the window's events scripted and every flipped
// picture kept; and the pace of the loop on the real clock.

#include <unistd.h>

#include <chrono>
#include <thread>

#include "loop_fixture.h"
#include "program/full_screen.h"
#include "program/pacing.h"
#include "program/startup.h"
#include "window_news.h"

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

// --- The pause ----------------------------------------------------------------

TEST_F(FrameLoopTest, PausedTheGameStandsAndDrawsOnlyWhenThePictureMustChange)
{
    match.anim_frame = 2;
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    Picture before = picture_of(last_picture());
    tap(ALLEGRO_KEY_P);
    ASSERT_EQ(pass_at(0.06), PASS_DONE);
    EXPECT_TRUE(match.paused);
    Picture paused = picture_of(last_picture());
    EXPECT_FALSE(paused == before) << "nothing shows the pause";
    size_t drawn = flipped_pictures.size();
    // Up and W held and tapped for a second of passes: nothing moves, and
    // the still picture is not drawn again.
    for (double t = 0.07; t < 1.1; t += 0.02) {
        tap(ALLEGRO_KEY_W);
        ASSERT_EQ(pass_at(t, keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_W})), PASS_DONE);
    }
    EXPECT_EQ(flipped_pictures.size(), drawn) << "pictures drawn while paused";
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 14);
    EXPECT_EQ(game.players[LEFT_SIDE].row, 14);
    EXPECT_EQ(game.board[13][19], TILE_PICKUP);
    EXPECT_EQ(match.anim_frame, 2);

    // The window exposed: the same picture again, once.
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_EXPOSE));
    ASSERT_EQ(pass_at(1.2), PASS_DONE);
    ASSERT_EQ(pass_at(1.22), PASS_DONE);
    ASSERT_EQ(flipped_pictures.size(), drawn + 1);
    EXPECT_TRUE(picture_of(last_picture()) == paused);

    // P again: the pause goes, and the game plays on.
    tap(ALLEGRO_KEY_P);
    ASSERT_EQ(pass_at(1.24), PASS_DONE);
    EXPECT_FALSE(match.paused);
    EXPECT_TRUE(picture_of(last_picture()) == before);
}

// --- The focus ---------------------------------------------------------------

TEST_F(FrameLoopTest, AFocusLostPausesTheGameAndItStaysPausedWhenTheFocusComesBackUntilP)
{
    // fake_keys plays the library's keyboard state: D stays down in it
    // because its release went to another window.
    game.players[LEFT_SIDE].row = 13;
    fake_keys = keys_down({ALLEGRO_KEY_D});
    fake_time = 0.2;
    ASSERT_EQ(run_pass(&loop, &match), PASS_DONE);
    ASSERT_EQ(game.players[LEFT_SIDE].column, 1);

    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT));
    for (double t : {0.4, 0.6, 0.8}) {
        fake_time = t;
        ASSERT_EQ(run_pass(&loop, &match), PASS_DONE);
        EXPECT_EQ(game.players[LEFT_SIDE].column, 1) << "a step at " << t << " s after the focus went";
    }
    EXPECT_EQ(keyboard_uninstalls, 1);
    EXPECT_TRUE(match.paused);
    EXPECT_EQ(read_left_score(last_picture()), "  1");

    // Back in the window: still paused; P plays on, and nothing moves
    // until D is pressed there again.
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_IN));
    ASSERT_EQ(pass_at(1.0), PASS_DONE);
    EXPECT_TRUE(match.paused);
    tap(ALLEGRO_KEY_P);
    ASSERT_EQ(pass_at(1.2), PASS_DONE);
    EXPECT_FALSE(match.paused);
    ASSERT_EQ(pass_at(1.4), PASS_DONE);
    EXPECT_EQ(game.players[LEFT_SIDE].column, 1);
    ASSERT_EQ(pass_at(1.6, keys_down({ALLEGRO_KEY_D})), PASS_DONE);
    EXPECT_EQ(game.players[LEFT_SIDE].column, 2);
    EXPECT_EQ(keyboard_uninstalls, 1) << "only losing the focus forgets the keys";
}

TEST_F(FrameLoopTest, AFocusLostAndBackAtOnceIsNoLoss)
{
    // A bare X server hands the focus to the window under the pointer as a
    // switch out and in again.
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT));
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_IN));
    for (double t = 0.01; t < 2.0; t += 0.02)
        ASSERT_EQ(pass_at(t, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_FALSE(match.paused);
    EXPECT_LT(game.players[RIGHT_SIDE].row, 14) << "the held key walked nobody";
}

TEST_F(FrameLoopTest, AKeyboardThatCannotBeSetUpAgainEndsTheGameWithAMessage)
{
    keyboard_install_fails = true;
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_EXPOSE));
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT));
    testing::internal::CaptureStderr();
    PassEnd end = run_frame_loop(&loop, &match, false);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(end, PASS_NO_KEYBOARD);
    EXPECT_EQ(exit_code(end), 1);
    EXPECT_EQ(flipped_pictures.size(), 1u);
    EXPECT_NE(said.find("keyboard"), std::string::npos) << said;
}

// --- The pace on the real clock ------------------------------------------------

// Waits of the loop on its pacing queue: every al_wait_for_event of the run.
int waits = 0;

// The loop on the real clock for about two seconds, the left player walking
// back and forth along an empty bottom row; when each picture was shown,
// and the cells walked. A pass may be made late by sleeping in it.
struct Paced {
    std::vector<double> shown;  // seconds from the start
    int steps = 0;
    double seconds = 0;
};

Paced two_seconds_of(FrameLoop *loop, Match *match, bool paced, int late_picture = -1,
                     double late_seconds = 0)
{
    GameState &game = match->game;
    for (int c = 0; c < BOARD_COLS; c++)
        game.board[14][c] = TILE_EMPTY;
    Paced seen;
    keep_flipped_pictures = false;
    waits = 0;
    auto start = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int column = game.players[LEFT_SIDE].column;
    fake_keys = keys_down({ALLEGRO_KEY_D});
    after_flip = [&] {
        if ((int)seen.shown.size() == late_picture)
            std::this_thread::sleep_for(std::chrono::duration<double>(late_seconds));
        seen.shown.push_back(seconds());
        seen.seconds = seen.shown.back();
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
    EXPECT_EQ(run_frame_loop(loop, match, paced), PASS_ESCAPE);
    after_flip = nullptr;
    printf("%s: %zu pictures, %d waits and %d steps in %.2f s\n", paced ? "paced" : "unpaced",
           seen.shown.size(), waits, seen.steps, seen.seconds);
    return seen;
}

// However fast or slow the machine: paced, no more pictures than the
// screen's refreshes, one a pass that waited for one, and no more steps
// than ten a second; flat out, no pass ever waits.
TEST_F(FrameLoopTest, PacedNoMorePicturesThanRefreshesUnpacedNoWaitAtAll)
{
    // Xvfb names no refresh rate: the loop takes 60 a second.
    ASSERT_EQ(refresh_rate(loop.display), DEFAULT_REFRESH_RATE);
    Paced paced = two_seconds_of(&loop, &match, true);
    ASSERT_GT(paced.shown.size(), 0u);
    EXPECT_LE(paced.shown.size(), paced.seconds * DEFAULT_REFRESH_RATE + 2);
    EXPECT_GE(waits, (int)paced.shown.size() - 1);
    // A step can only be lost to a stall, never gained.
    EXPECT_LE(paced.steps, paced.seconds * 10 + 1);

    TearDown();
    SetUp();
    Paced unpaced = two_seconds_of(&loop, &match, false);
    ASSERT_GT(unpaced.shown.size(), 0u);
    EXPECT_EQ(waits, 0);
    EXPECT_LE(unpaced.steps, unpaced.seconds * 10 + 1);
}

// A pass late by a fifth of a second misses twelve refreshes; the passes
// after it wait for refreshes to come, rather than run off the missed ones
// back to back.
TEST_F(FrameLoopTest, AfterALatePassTheLoopWaitsForTheNextRefreshWithNoBurst)
{
    Paced seen = two_seconds_of(&loop, &match, true, 20, 0.2);
    ASSERT_GT(seen.shown.size(), 21u) << "the loop stopped after the late pass";
    double late_end = seen.shown[20];
    int soon_after = 0;
    for (double at : seen.shown)
        soon_after += at > late_end && at <= late_end + 0.1;
    EXPECT_LE(soon_after, 0.1 * DEFAULT_REFRESH_RATE + 2)
        << "pictures in the tenth of a second after the late pass";
}

// The window's own news ends the wait for the next refresh at once: the
// timer here ticks once in a minute, and the wait returns before any tick.
TEST_F(FrameLoopTest, AWindowEventEndsThePacingWaitAtOnce)
{
    struct News {
        const char *what;
        void (*send)(const std::string &, ALLEGRO_DISPLAY *);
    };
    for (News news : {News{"the close", ask_window_to_close},
                      News{"the focus lost", take_focus_from}}) {
        Pacing pacing = {};
        ASSERT_TRUE(start_pacing(&pacing, loop.display));
        al_set_timer_speed(pacing.timer, 60.0);
        al_set_timer_count(pacing.timer, 0);
        news.send(private_display_name(), loop.display);
        wait_for_refresh(&pacing, loop.display);
        EXPECT_EQ(al_get_timer_count(pacing.timer), 0) << news.what << ": the wait took a tick";
        stop_pacing(&pacing);
    }
}

// Full screen may be another screen, at another rate: the wait asks the
// display again, and the timer follows.
int refresh_rate_said = 0;

TEST_F(FrameLoopTest, ThePaceFollowsARefreshRateThatChanges)
{
    Pacing pacing = {};
    ASSERT_TRUE(start_pacing(&pacing, loop.display));
    EXPECT_DOUBLE_EQ(al_get_timer_speed(pacing.timer), 1.0 / DEFAULT_REFRESH_RATE);
    refresh_rate_said = 75;
    wait_for_refresh(&pacing, loop.display);
    refresh_rate_said = 0;
    EXPECT_DOUBLE_EQ(al_get_timer_speed(pacing.timer), 1.0 / 75);
    stop_pacing(&pacing);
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

// The waits of the loop and the display's refresh rate, counted and said
// by the tests above.
extern "C" {
void __real_al_wait_for_event(ALLEGRO_EVENT_QUEUE *queue, ALLEGRO_EVENT *event);
int __real_al_get_display_refresh_rate(ALLEGRO_DISPLAY *display);

void __wrap_al_wait_for_event(ALLEGRO_EVENT_QUEUE *queue, ALLEGRO_EVENT *event)
{
    waits++;
    __real_al_wait_for_event(queue, event);
}

int __wrap_al_get_display_refresh_rate(ALLEGRO_DISPLAY *display)
{
    return refresh_rate_said ? refresh_rate_said : __real_al_get_display_refresh_rate(display);
}
}
