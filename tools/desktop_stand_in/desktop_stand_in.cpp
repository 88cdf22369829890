// A stand-in for the desktop of a person who runs the tests: an Xvfb of its
// own with a window that holds the keyboard focus, and a sound server of
// its own, watched while a command runs with DISPLAY and PULSE_SERVER
// pointing at them: desktop_stand_in COMMAND [ARGS...].
//
// Fails when, while the command ran, any other window was made on that
// display, a key event reached the window, or the focus left it; or when a
// stream was opened on that sound server or any sound reached it. The
// command's own exit code fails it as well. scripts/check-desktop-untouched
// runs the test suite under it.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "private_display.h"
#include "private_sound.h"
#include "tied_child.h"
#include "wait.h"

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

// A program of PulseAudio's utilities on the stand-in's sound server, its
// output read in a thread of its own until it ends.
struct Listener {
    PulseTool tool;
    std::thread reader;
};

template <class Read>
Listener listen(const std::string &server, const std::vector<std::string> &command,
                Read read_output)
{
    Listener listener;
    listener.tool = start_pulse_tool(server, command);
    listener.reader = std::thread([fd = listener.tool.output, read_output] { read_output(fd); });
    return listener;
}

void stop(Listener *listener)
{
    kill(listener->tool.pid, SIGTERM);
    listener->reader.join();
    stop_pulse_tool(&listener->tool);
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

    // The person's sound server: every stream opened there is news, and so
    // is any sample of its sink's monitor that is not silence.
    const std::string &server = private_sound_server();
    std::atomic<int> streams{0}, loudest{0}, events_seen{0}, samples_heard{0};
    Listener events = listen(server, {"pactl", "subscribe"}, [&](int fd) {
        FILE *lines = fdopen(dup(fd), "r");
        char line[256];
        while (lines && fgets(line, sizeof line, lines)) {
            events_seen++;
            if (std::string(line).find("'new' on sink-input") != std::string::npos) {
                streams++;
                fprintf(stderr, "desktop: a stream was opened on the sound server: %s", line);
            }
        }
        if (lines)
            fclose(lines);
    });
    Listener ears = listen(server, {"parec", "--device=null.monitor", "--raw", "--format=s16le",
                                    "--channels=1"},
                           [&](int fd) {
        short samples[1024];
        ssize_t got;
        while ((got = read(fd, samples, sizeof samples)) > 0) {
            samples_heard += got / 2;
            for (ssize_t i = 0; i < got / 2; i++)
                if (abs(samples[i]) > loudest)
                    loudest = abs(samples[i]);
        }
    });
    // Both listen before the command starts: the events once a client of
    // the stand-in's own has been seen coming, the monitor once it is heard.
    Waited listening = wait_until(
        [&] {
            pactl(server, "info");
            return events_seen > 0 && samples_heard > 0;
        },
        "the stand-in's sound server to be listened to", 30);
    if (!listening) {
        fprintf(stderr, "desktop: cannot listen to the stand-in's sound server\n");
        return 2;
    }

    fprintf(stderr, "desktop: DISPLAY=%s, window 0x%lx has the focus; PULSE_SERVER=%s; running %s\n",
            private_display_name().c_str(), mine, server.c_str(), argv[1]);
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        setenv("PULSE_SERVER", server.c_str(), 1);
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

    // What the sound server was sent has reached its sink's monitor well
    // within a second.
    usleep(1000 * 1000);
    stop(&events);
    stop(&ears);
    printf("desktop: windows made %d, key events %d, focus changes %d, focus at the end %s, "
           "pointer moves %d; sound streams opened %d, the loudest sample heard %d; the "
           "command ended with %d\n",
           seen.windows_made, seen.keys, seen.focus_changes,
           focus_kept ? "still on the window" : "ELSEWHERE", seen.pointer_moves, streams.load(),
           loudest.load(), code);
    XCloseDisplay(d);
    const bool untouched = seen.windows_made == 0 && seen.keys == 0 && seen.focus_changes == 0 &&
                           seen.pointer_moves == 0 && focus_kept && streams == 0 && loudest == 0;
    printf("desktop: %s\n", untouched ? "untouched" : "TOUCHED");
    return !untouched ? 1 : code;
}
