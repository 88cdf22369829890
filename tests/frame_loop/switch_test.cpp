// The full-screen keys in passes of the frame loop: the switches they ask
// the library for, with al_set_display_flag wrapped at link time (this
// Xvfb has no window manager to answer them), and the pictures drawn.

#include "frame_loop_fixture.h"

namespace {

// What the loop asked al_set_display_flag for, in order.
std::vector<bool> full_screen_asked;

class SwitchTest : public FrameLoopTest {
protected:
    void SetUp() override
    {
        FrameLoopTest::SetUp();
        full_screen_asked.clear();
    }
};

// Presses read by one pass, as those that came during a switch are: an even
// number of them asks for nothing, an odd number for one switch.
struct Presses {
    const char *name;
    std::vector<int> keys;  // tapped in this order
    size_t switches;
};

void PrintTo(const Presses &presses, std::ostream *out)
{
    *out << presses.name;
}

class PressesReadTogether : public SwitchTest, public testing::WithParamInterface<Presses> {};

TEST_P(PressesReadTogether, SwitchOnceForAnOddNumberAndNotAtAllForAnEven)
{
    for (int key : GetParam().keys)
        tap(key);
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    ASSERT_EQ(full_screen_asked.size(), GetParam().switches);
    for (bool full : full_screen_asked)
        EXPECT_TRUE(full) << "the window at 800x600 asked to leave full screen";
    ASSERT_EQ(pass_at(0.07), PASS_DONE);
    EXPECT_EQ(full_screen_asked.size(), GetParam().switches) << "presses acted on twice";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PressesReadTogether,
    testing::Values(Presses{"One", {ALLEGRO_KEY_F11}, 1},
                    Presses{"Two", {ALLEGRO_KEY_F11, ALLEGRO_KEY_F11}, 0},
                    Presses{"Three", {ALLEGRO_KEY_F11, ALLEGRO_KEY_F11, ALLEGRO_KEY_F11}, 1},
                    Presses{"TenAmongOtherKeys",
                            {ALLEGRO_KEY_F11, ALLEGRO_KEY_W, ALLEGRO_KEY_F11, ALLEGRO_KEY_F11,
                             ALLEGRO_KEY_F11, ALLEGRO_KEY_F11, ALLEGRO_KEY_UP, ALLEGRO_KEY_F11,
                             ALLEGRO_KEY_F11, ALLEGRO_KEY_F11, ALLEGRO_KEY_F11, ALLEGRO_KEY_F11},
                            0}),
    [](const testing::TestParamInfo<Presses> &info) { return std::string(info.param.name); });

// Paused, a switch draws the picture again in its own pass: the window lost
// it, and the library may have taken the new size before the window's news
// of it, which then comes as no news at all.
TEST_F(SwitchTest, PausedASwitchDrawsThePictureWithoutAWordFromTheWindow)
{
    tap(ALLEGRO_KEY_P);
    ASSERT_EQ(pass_at(0.05), PASS_DONE);
    ASSERT_TRUE(match.paused);
    ASSERT_EQ(pass_at(0.07), PASS_DONE);
    size_t drawn = flipped_pictures.size();
    Picture paused = picture_of(last_picture());

    tap(ALLEGRO_KEY_F11);
    ASSERT_EQ(pass_at(0.09), PASS_DONE);
    ASSERT_EQ(full_screen_asked.size(), 1u);
    ASSERT_EQ(flipped_pictures.size(), drawn + 1) << "no picture drawn after the switch";
    EXPECT_TRUE(picture_of(last_picture()) == paused);
    ASSERT_EQ(pass_at(0.11), PASS_DONE);
    EXPECT_EQ(flipped_pictures.size(), drawn + 1) << "drawn again with nothing new";
}

}  // namespace

extern "C" bool __wrap_al_set_display_flag(ALLEGRO_DISPLAY *display, int flag, bool onoff)
{
    (void)display;
    if (flag == ALLEGRO_FULLSCREEN_WINDOW)
        full_screen_asked.push_back(onoff);
    return true;
}
