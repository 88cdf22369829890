// The tests as a client of their private Xvfb: the game's window found by
// its process id, its pixels and properties, and real key presses through
// XTEST. Each call goes to the test process's own Xvfb, or, for a test that
// plays on more than one machine, to the X server of the connection named.
#pragma once

#include <string>
#include <vector>

#include <X11/keysym.h>
#include <sys/types.h>

#include "picture.h"
#include "private_display.h"
#include "reference.h"

// X's own types, kept out of this header: Xlib's macros (None, Bool, ...)
// clash with GoogleTest.
using WindowId = unsigned long;  // an X Window
using Key = unsigned long;       // an X KeySym, such as XK_Right
constexpr WindowId NO_WINDOW = 0;

// A connection of the tests to an X server (Xlib's Display, named by its
// struct so that this header needs no Xlib).
using XConnection = struct _XDisplay *;

// The connection the helpers here use unless told another: to the test
// process's own Xvfb, made on first use, with an error handler that lets a
// test go on when a window it asks about has gone. Also for helpers in
// other files that need more of Xlib.
XConnection test_connection();

// A connection of its own to another display, with the same error handler.
XConnection connect_to_display(const std::string &name);
void disconnect_from_display(XConnection x);

// The window whose _NET_WM_PID is pid, once it is mapped, anywhere in the
// tree: on a bare X server a child of the root, under a window manager a
// child of the manager's frame. NO_WINDOW if it does not show within the
// given seconds or the process ends first.
WindowId find_window_of(pid_t pid, double seconds, XConnection x = test_connection());
bool window_exists(WindowId window, XConnection x = test_connection());
bool is_viewable(WindowId window, XConnection x = test_connection());

std::string window_title(WindowId window);

// The window's WM_CLASS: the instance and the class that docks and task
// switchers match with a desktop entry's StartupWMClass. Both empty when the
// window has none.
struct WindowClass {
    std::string instance;
    std::string class_name;
};
WindowClass window_class(WindowId window);
void window_size(WindowId window, int *width, int *height, XConnection x = test_connection());

// A property of 32-bit items of the given type (an X Atom such as
// XA_CARDINAL); empty when the window has none or is gone.
std::vector<unsigned long> cardinals(WindowId window, const char *name, unsigned long type,
                                     XConnection x = test_connection());
// A UTF-8 text property, such as _NET_WM_NAME; empty when there is none.
std::string utf8_property(WindowId window, const char *name);

// The window's pixels as they are on screen now; an empty picture when the
// window is gone.
Picture capture(WindowId window, XConnection x = test_connection());

// The picture in the window's _NET_WM_ICON; empty when there is none.
RgbaPicture window_icon(WindowId window);

// The picture of the pointer as the X server shows it now.
RgbaPicture pointer_picture(int *hot_x, int *hot_y);

WindowId root_window();

// Gives the window the keyboard focus, as a window manager does; the root
// window takes it as when another window on a desktop takes it.
void give_focus(WindowId window);

// Moves the pointer to (x, y) of the window as a person moves it (through
// XTEST), without giving anything the keyboard.
void move_pointer(WindowId window, int x, int y);

// Moves the pointer to (x, y) of the window and gives it the keyboard.
void point_into(WindowId window, int x, int y, XConnection connection = test_connection());

void press_key(Key key, XConnection x = test_connection());
void release_key(Key key, XConnection x = test_connection());

// What a window manager sends when the user closes the window.
void ask_to_close(WindowId window, XConnection x = test_connection());
