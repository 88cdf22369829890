// The pace of the frame loop on the real clock: no more pictures than the
// screen's refreshes, no wait flat out, no burst after a late pass, the
// window's news ending a wait at once, and a refresh rate that changes.

#include <chrono>
#include <thread>

#include "frame_loop_fixture.h"
#include "program/pacing.h"
#include "window_news.h"

namespace {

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
