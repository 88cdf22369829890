// A desktop in the private display: the openbox window manager, a plain
// window of the test's own beside the game, and what a taskbar or the
// window's frame asks of the window manager (focus, close, minimise).
//
// A window manager changes the world of every window in its display, so the
// tests that start one run in an executable of their own, with its own Xvfb.
#pragma once

#include <string>

#include <sys/types.h>

#include "wait.h"
#include "x_display.h"

// Generous limits for what the window manager and the X server do; they only
// end a test that would otherwise hang.
constexpr double DESKTOP_SECONDS = 30;

// openbox running on the private display with a small configuration of the
// test's own, managing windows from the end of the constructor on; stopped
// by the destructor.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

private:
    void stop();

    pid_t pid_ = -1;
    std::string folder_;  // its configuration and log
};

// A plain window of the test's own, 160x80, that takes the keyboard focus
// when the window manager gives it; the window manager puts it in the
// bottom-right corner of the screen, out of the way of the game's window.
class OtherWindow {
public:
    OtherWindow();
    ~OtherWindow();
    OtherWindow(const OtherWindow &) = delete;
    OtherWindow &operator=(const OtherWindow &) = delete;

    WindowId window() const { return window_; }

private:
    WindowId window_ = NO_WINDOW;
};

// Counts the times a window's size changes from now on, as the X server
// tells it, on a connection of its own so that no other news is lost.
class SizeChanges {
public:
    explicit SizeChanges(WindowId window);
    ~SizeChanges();
    SizeChanges(const SizeChanges &) = delete;
    SizeChanges &operator=(const SizeChanges &) = delete;

    // The changes the X server made by the time of the call.
    int count();

private:
    XConnection x_ = nullptr;
    int width_ = 0, height_ = 0;
    int count_ = 0;
};

// The window's parent; NO_WINDOW when it has none or is gone.
WindowId parent_of(WindowId window);
// The ancestor of the window that is a child of the root: the frame a
// window manager put it in, or the window itself when it has none.
WindowId top_level_of(WindowId window);

// Where the window stands on the screen and how big it is, its border
// included.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool overlaps(const ScreenArea &other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};
ScreenArea screen_area_of(WindowId window);

// The ICCCM state the window manager gives the window (WM_STATE):
// 1 normal, 3 iconic; 0 when it has none.
int wm_state_of(WindowId window);
// The title the window manager shows for the window (_NET_WM_VISIBLE_NAME).
std::string visible_name(WindowId window);
// The height of the title bar and top border the window manager put over
// the window (_NET_FRAME_EXTENTS); 0 when it says none.
int frame_top_of(WindowId window);

// The window that has the keyboard focus now.
WindowId focused_window();

// What a taskbar sends to bring a window to the front with the keyboard
// focus: a _NET_ACTIVE_WINDOW request to the root window.
void activate(WindowId window);
// What a taskbar sends to close a window: a _NET_CLOSE_WINDOW request.
void ask_window_manager_to_close(WindowId window);
// What a minimise button does: the ICCCM request to make it an icon.
void iconify(WindowId window);
