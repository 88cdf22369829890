// A stand-in for the desktop of a person who runs the tests: an Xvfb of its
// own with a window that holds the keyboard focus, watched while a command
// runs with DISPLAY pointing at it: desktop_stand_in COMMAND [ARGS...].
//
// Fails when, while the command ran, any other window was made on that
// display, a key event reached the window, or the focus left it; the
// command's own exit code fails it as well. scripts/check-desktop-untouched
// runs the test suite under it.

#include <cstdio>
#include <string>

#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "private_display.h"
#include "tied_child.h"

namespace {

struct Seen {
    int windows_made = 0;
    int keys = 0;
    int focus_changes = 0;
    int pointer_moves = 0;
};

void take_events(Display *d, Window mine, Seen *seen)
{
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        switch (event.type) {
        case CreateNotify:
            seen->windows_made++;
            fprintf(stderr, "desktop: a window was made (0x%lx)\n", event.xcreatewindow.window);
            break;
        case KeyPress:
        case KeyRelease:
            seen->keys++;
            fprintf(stderr, "desktop: a key event (keycode %u)\n", event.xkey.keycode);
            break;
        case FocusIn:
        case FocusOut:
            if (event.xfocus.window == mine && event.xfocus.mode == NotifyNormal &&
                event.xfocus.detail != NotifyPointer) {
                seen->focus_changes++;
                fprintf(stderr, "desktop: the focus %s the window\n",
                        event.type == FocusIn ? "came back to" : "left");
            }
            break;
        case MotionNotify:
            seen->pointer_moves++;
            break;
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    use_private_display();
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "desktop: cannot connect to %s\n", private_display_name().c_str());
        return 2;
    }
    Window root = DefaultRootWindow(d);
    Window mine = XCreateSimpleWindow(d, root, 0, 0, 400, 300, 0, 0, 0xffffff);
    XStoreName(d, mine, "a person's window");
    XSelectInput(d, mine, KeyPressMask | KeyReleaseMask | FocusChangeMask | PointerMotionMask |
                              StructureNotifyMask);
    XMapWindow(d, mine);
    for (XEvent event; XWindowEvent(d, mine, StructureNotifyMask, &event), event.type != MapNotify;)
        ;
    XWarpPointer(d, None, mine, 0, 0, 0, 0, 200, 150);
    XSetInputFocus(d, mine, RevertToParent, CurrentTime);
    XSync(d, False);
    // From here on every window made on the display is news; the events of
    // setting up are not.
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, True);
    Seen seen;

    fprintf(stderr, "desktop: DISPLAY=%s, window 0x%lx has the focus; running %s\n",
            private_display_name().c_str(), mine, argv[1]);
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        take_events(d, mine, &seen);
        usleep(100 * 1000);
    }
    XSync(d, False);
    take_events(d, mine, &seen);
    Window focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    const bool focus_kept = focus == mine;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    printf("desktop: windows made %d, key events %d, focus changes %d, focus at the end %s, "
           "pointer moves %d; the command ended with %d\n",
           seen.windows_made, seen.keys, seen.focus_changes,
           focus_kept ? "still on the window" : "ELSEWHERE", seen.pointer_moves, code);
    XCloseDisplay(d);
    const bool untouched = seen.windows_made == 0 && seen.keys == 0 && seen.focus_changes == 0 &&
                           seen.pointer_moves == 0 && focus_kept;
    printf("desktop: %s\n", untouched ? "untouched" : "TOUCHED");
    return !untouched ? 1 : code;
}
