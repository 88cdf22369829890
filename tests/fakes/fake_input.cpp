/*
 * Puts scripted events and a record of flips and destroys between the game and Allegro. The
 * wrappers hand on to the library's real functions, except that a queued fake event is returned
 * without asking the real queue. What the game does collects in shared globals that the tests read
 * and reset_fake_input puts back, so a test calls it before scripting anything.
 */
#include "fakes/fake_input.h"

#include "fakes/fake_keyboard.h"

int keyboard_uninstalls = 0;
bool keyboard_install_fails = false;
std::deque<ALLEGRO_EVENT> fake_events;
std::deque<ALLEGRO_EVENT> fake_key_events;
int event_polls = 0;
std::vector<ALLEGRO_BITMAP *> flipped_pictures;
bool keep_flipped_pictures = true;
std::function<void()> after_flip;
std::vector<std::string> destroyed;
std::vector<DestroyName> destroy_names;

extern "C" {
bool __real_al_get_next_event(ALLEGRO_EVENT_QUEUE *queue, ALLEGRO_EVENT *event);
void __real_al_flip_display();
void __real_al_destroy_bitmap(ALLEGRO_BITMAP *bitmap);
void __real_al_destroy_display(ALLEGRO_DISPLAY *display);
bool __real_al_install_keyboard();
void __real_al_uninstall_keyboard();

bool __wrap_al_install_keyboard()
{
    bool installed = __real_al_install_keyboard();
    return installed && !keyboard_install_fails;
}

void __wrap_al_uninstall_keyboard()
{
    keyboard_uninstalls++;
    fake_keys = ALLEGRO_KEYBOARD_STATE{};
    __real_al_uninstall_keyboard();
}

bool __wrap_al_get_next_event(ALLEGRO_EVENT_QUEUE *queue, ALLEGRO_EVENT *event)
{
    // The source is null while the keyboard is not installed; such a poll then counts as one of
    // the window's queue.
    ALLEGRO_EVENT_SOURCE *keyboard = al_get_keyboard_event_source();
    bool keys = keyboard && al_is_event_source_registered(queue, keyboard);
    std::deque<ALLEGRO_EVENT> &fakes = keys ? fake_key_events : fake_events;
    event_polls += !keys;
    if (!fakes.empty()) {
        *event = fakes.front();
        fakes.pop_front();
        return true;
    }
    return __real_al_get_next_event(queue, event);
}

void __wrap_al_flip_display()
{
    if (keep_flipped_pictures) {
        ALLEGRO_BITMAP *target = al_get_target_bitmap();
        int old_flags = al_get_new_bitmap_flags();
        // A memory bitmap does not belong to the display, so the copy can still be read after the
        // window is destroyed.
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        flipped_pictures.push_back(al_clone_bitmap(target));
        al_set_new_bitmap_flags(old_flags);
    }
    __real_al_flip_display();
    if (after_flip)
        after_flip();
}

void __wrap_al_destroy_bitmap(ALLEGRO_BITMAP *bitmap)
{
    // Names are looked up before the real call frees the bitmap; one without an entry is destroyed
    // unrecorded.
    for (const DestroyName &entry : destroy_names)
        if (entry.bitmap == bitmap)
            destroyed.push_back(std::string("bitmap:") + entry.name);
    __real_al_destroy_bitmap(bitmap);
}

void __wrap_al_destroy_display(ALLEGRO_DISPLAY *display)
{
    destroyed.push_back("display");
    __real_al_destroy_display(display);
}
}

ALLEGRO_EVENT key_event(ALLEGRO_EVENT_TYPE type, int keycode)
{
    ALLEGRO_EVENT event{};
    event.type = type;
    event.keyboard.keycode = keycode;
    return event;
}

void reset_fake_input()
{
    reset_fake_keyboard();
    keyboard_uninstalls = 0;
    keyboard_install_fails = false;
    fake_events.clear();
    fake_key_events.clear();
    event_polls = 0;
    // The copies belong to this list, so they are freed before it is cleared.
    for (ALLEGRO_BITMAP *picture : flipped_pictures)
        __real_al_destroy_bitmap(picture);
    flipped_pictures.clear();
    keep_flipped_pictures = true;
    after_flip = nullptr;
    destroyed.clear();
    destroy_names.clear();
}
