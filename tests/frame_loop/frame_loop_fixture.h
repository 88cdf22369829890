// What the frame-loop tests share: a real window in a private Xvfb, the
// clock, the keyboard snapshots and events and the window's events
// scripted, every flipped picture kept, and a match of two people at the
// keys.
#pragma once

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include "private_display.h"
#include "private_sound.h"
#include "match/match.h"
#include "program/frame_loop.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input.h"
#include "fakes/fixtures.h"
#include "harness/game_facts.h"
#include "harness/picture.h"

inline ALLEGRO_EVENT event_of_type(ALLEGRO_EVENT_TYPE type)
{
    ALLEGRO_EVENT event{};
    event.type = type;
    return event;
}

// A key tapped between two passes: down and up again, both as events.
inline void tap(int keycode)
{
    fake_key_events.push_back(key_event(ALLEGRO_EVENT_KEY_DOWN, keycode));
    fake_key_events.push_back(key_event(ALLEGRO_EVENT_KEY_UP, keycode));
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
        loop = FrameLoop{};
        loop.display = al_create_display(WINDOW_WIDTH, WINDOW_HEIGHT);
        ASSERT_NE(loop.display, nullptr) << "no window in the private Xvfb";
        loop.queue = al_create_event_queue();
        al_register_event_source(loop.queue, al_get_display_event_source(loop.display));
        loop.key_queue = al_create_event_queue();
        al_register_event_source(loop.key_queue, al_get_keyboard_event_source());
        loop.media = make_fixture_media();
        destroy_names = {{loop.media.pictures.right_sprite, "right_sprite"},
                         {loop.media.pictures.left_sprite, "left_sprite"}};
        start_match(&match, keys_seat(1u << ARROW_KEYS), keys_seat(1u << LETTER_KEYS));
    }

    void TearDown() override
    {
        reset_fake_input();
        tear_down(&loop);
        release_match(&match);
    }

    // One pass at the given time with the given keys held; returns how it
    // ended.
    PassEnd pass_at(double time, ALLEGRO_KEYBOARD_STATE keys = {})
    {
        fake_time = time;
        fake_keys = keys;
        return run_pass(&loop, &match);
    }

    ALLEGRO_BITMAP *last_picture()
    {
        return flipped_pictures.empty() ? nullptr : flipped_pictures.back();
    }

    Rgb cell_pixel(ALLEGRO_BITMAP *picture, int row, int column, int dx, int dy)
    {
        return pixel_at(picture, TILE_SIZE * column + dx, TILE_SIZE * row + dy);
    }

    GameState &game = match.game;
    FrameLoop loop{};
    Match match;
};

// A flipped picture as plain pixels, for the harness's comparisons.
inline Picture picture_of(ALLEGRO_BITMAP *bitmap)
{
    Picture picture = blank_picture(al_get_bitmap_width(bitmap), al_get_bitmap_height(bitmap));
    al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READONLY);
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            picture.at(x, y) = pixel_at(bitmap, x, y);
    al_unlock_bitmap(bitmap);
    return picture;
}
