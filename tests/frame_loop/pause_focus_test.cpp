// The pause and the window's focus through the frame loop: P, what a paused
// loop draws, the focus lost and back.

#include "frame_loop_fixture.h"

namespace {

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

    // P again: the pause goes, and the game plays on. The taps of W in the
    // pause went with it: the first step after it moves nobody.
    tap(ALLEGRO_KEY_P);
    ASSERT_EQ(pass_at(1.24), PASS_DONE);
    EXPECT_FALSE(match.paused);
    EXPECT_TRUE(picture_of(last_picture()) == before);
    ASSERT_EQ(pass_at(1.3), PASS_DONE);
    EXPECT_EQ(match.steps, 1);
    EXPECT_EQ(game.players[LEFT_SIDE].row, 14) << "a tap of the pause played after it";
}

// Each tap counts, however many come between two passes: P twice pauses
// and plays on, M twice turns the sound off and on; three times of each
// leave the game paused and silent.
TEST_F(FrameLoopTest, PAndMTappedTwiceBetweenTwoPassesLeaveThePlayAndTheSoundAsTheyWere)
{
    for (int key : {ALLEGRO_KEY_P, ALLEGRO_KEY_P, ALLEGRO_KEY_M, ALLEGRO_KEY_M})
        tap(key);
    ASSERT_EQ(pass_at(0.1, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_FALSE(match.paused);
    EXPECT_FALSE(loop.muted);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 13) << "the step of the pass was lost";
    EXPECT_EQ(read_right_score(last_picture()), "  1");

    for (int key : {ALLEGRO_KEY_P, ALLEGRO_KEY_M, ALLEGRO_KEY_P, ALLEGRO_KEY_M, ALLEGRO_KEY_P,
                    ALLEGRO_KEY_M})
        tap(key);
    ASSERT_EQ(pass_at(0.2, keys_down({ALLEGRO_KEY_UP})), PASS_DONE);
    EXPECT_TRUE(match.paused);
    EXPECT_TRUE(loop.muted);
    EXPECT_EQ(game.players[RIGHT_SIDE].row, 13);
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

// The computer at both sides: its end screen lost from sight pauses too,
// so that the next game does not start and play unseen; P plays on, and
// the next game starts as it would have.
TEST_F(FrameLoopTest, AFocusLostOnADemosEndScreenHoldsItsNextGameUntilP)
{
    release_match(&match);
    start_match(&match, computer_seat(LEVEL_EASY, 1), computer_seat(LEVEL_EASY, 2));
    take_all(&game);
    ASSERT_EQ(pass_at(0.1), PASS_DONE);
    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT));
    double t = 0.1;
    while (t < 10.0)
        ASSERT_EQ(pass_at(t += 0.1), PASS_DONE);
    EXPECT_TRUE(match.paused);
    EXPECT_TRUE(game_over(&game)) << "the next game started unseen";
    EXPECT_EQ(read_end_title(last_picture()), END_TITLE);

    fake_events.push_back(event_of_type(ALLEGRO_EVENT_DISPLAY_SWITCH_IN));
    ASSERT_EQ(pass_at(t += 0.1), PASS_DONE);
    EXPECT_TRUE(match.paused);
    tap(ALLEGRO_KEY_P);
    ASSERT_EQ(pass_at(t += 0.1), PASS_DONE);
    EXPECT_FALSE(match.paused);
    double played_on = t + DEMO_RESTART_STEPS * STEP_INTERVAL;
    while (t < played_on && game_over(&game))
        ASSERT_EQ(pass_at(t += 0.1), PASS_DONE);
    EXPECT_FALSE(game_over(&game)) << "no next game after P";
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

}  // namespace
