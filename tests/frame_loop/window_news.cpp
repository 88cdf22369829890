/*
 * Each function opens its own connection to the X server for the one call and syncs before closing
 * it, so the server has processed the requests by the return. Without a connection, nothing is
 * sent.
 */
#include "window_news.h"

#include <X11/Xlib.h>
#include <allegro5/allegro_x.h>

void ask_window_to_close(const std::string &display_name, ALLEGRO_DISPLAY *display)
{
    Window window = al_get_x_window_id(display);
    Display *x = XOpenDisplay(display_name.c_str());
    if (!x)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(x, "WM_DELETE_WINDOW", False);
    // With an empty mask the event goes to the client that created the window.
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
}

void take_focus_from(const std::string &display_name, ALLEGRO_DISPLAY *display)
{
    Window window = al_get_x_window_id(display);
    Display *x = XOpenDisplay(display_name.c_str());
    if (!x)
        return;
    // Focus must be held before it can be lost.
    XSetInputFocus(x, window, RevertToNone, CurrentTime);
    XSync(x, False);
    XSetInputFocus(x, None, RevertToNone, CurrentTime);
    XSync(x, False);
    XCloseDisplay(x);
}
