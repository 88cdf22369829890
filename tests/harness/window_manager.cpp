#include "window_manager.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game_process.h"

namespace {

// The class our own window carries, for the rule in the configuration that
// places it.
const char *const OTHER_WINDOW_CLASS = "Dromelka-e2e-other";

// openbox's own settings would come from the user's files and bind keys and
// buttons; this one is the whole configuration.
// - Focus moves only when asked for: a new window gets it, and where the
//   pointer happens to be never moves it.
// - No key or mouse bindings, so that openbox takes no key a test presses.
// - The theme that comes with the openbox package, with the window's icon
//   at the left of the title bar (N), as openbox has it by default.
// - Our own window in the bottom-right corner of the screen, so that it
//   does not cover the game's window, whose pixels the tests read.
const char *const CONFIGURATION = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
  <applications>
    <application class="Dromelka-e2e-other">
      <position force="yes"><x>-0</x><y>-0</y></position>
    </application>
  </applications>
</openbox_config>
)";

Display *connection()
{
    return test_connection();
}

Atom atom(const char *name)
{
    return XInternAtom(connection(), name, False);
}

// A request to the window manager about a window, sent to the root window
// as EWMH has it.
void tell_window_manager(WindowId window, const char *request, long l0, long l1)
{
    Display *d = connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(request);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(d, False);
}

// EWMH's "source indication" of a request: 2 is a pager or taskbar, that is
// the user, which openbox obeys without its focus-stealing prevention.
constexpr long FROM_THE_USER = 2;

}  // namespace

WindowManager::WindowManager()
{
    char folder[] = "/tmp/dromelka-openbox-XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("cannot make a folder for openbox's configuration");
    folder_ = folder;
    const std::string configuration = folder_ + "/rc.xml";
    std::ofstream(configuration) << CONFIGURATION;
    const std::string log = folder_ + "/openbox.log";
    const std::string display = private_display_name();
    connection();  // the connection, and so the display, before openbox needs it

    pid_t pid = fork_tied_child();
    if (pid == 0) {
        if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr))
            _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        // Its settings and caches in the test's folder, not the user's.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
        // No session manager to talk to.
        execlp("openbox", "openbox", "--sm-disable", "--config-file", configuration.c_str(),
               (char *)nullptr);
        _exit(127);
    }
    pid_ = pid;

    // openbox announces itself (EWMH's _NET_SUPPORTING_WM_CHECK, a window
    // that names itself) once it holds the root window's redirection, so
    // every window mapped from then on is its to manage. _OPENBOX_PID tells
    // that it is ours.
    const WindowId root = root_window();
    Waited ready = wait_until(
        [&] {
            if (has_ended(pid_))
                return true;
            std::vector<unsigned long> check =
                cardinals(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
            std::vector<unsigned long> owner = cardinals(root, "_OPENBOX_PID", XA_CARDINAL);
            return check.size() == 1 &&
                   cardinals(check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check &&
                   owner.size() == 1 && pid_t(owner[0]) == pid_;
        },
        "openbox to announce itself", DESKTOP_SECONDS);
    // It sets up its event loop after that, and an event that comes in
    // between waits there until another one wakes openbox: a window mapped
    // then would stay unmanaged and unmapped. So before any window is
    // mapped, a request that openbox answers from its event loop:
    // _NET_REQUEST_FRAME_EXTENTS for a window of ours, which gets
    // _NET_FRAME_EXTENTS, asked again until it does (each request wakes it).
    if (ready && !has_ended(pid_)) {
        Display *d = connection();
        Window probe = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
        ready = wait_until(
            [&] {
                if (has_ended(pid_))
                    return true;
                tell_window_manager(probe, "_NET_REQUEST_FRAME_EXTENTS", 0, 0);
                return !cardinals(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty();
            },
            "openbox to answer from its event loop", DESKTOP_SECONDS);
        XDestroyWindow(d, probe);
        XSync(d, False);
    }
    if (!ready || has_ended(pid_)) {
        std::string said = text_of(log);
        stop();
        throw std::runtime_error(
            "openbox did not start managing windows (is the openbox package installed?): "
            "expected " + (ready ? "it to keep running" : ready.failure) + "; it said: " + said);
    }
}

WindowManager::~WindowManager()
{
    stop();
}

void WindowManager::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ignored;  // a folder left in /tmp is no reason to fail
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

OtherWindow::OtherWindow()
{
    Display *d = connection();
    const int screen = DefaultScreen(d);
    Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 160, 80, 0,
                                        BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, window, "Another window");
    XClassHint class_hint{};
    std::string name = "dromelka-e2e-other", class_name = OTHER_WINDOW_CLASS;
    class_hint.res_name = name.data();
    class_hint.res_class = class_name.data();
    XSetClassHint(d, window, &class_hint);
    // It takes the keyboard when the window manager gives it the focus.
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(d, window, &hints);
    XMapWindow(d, window);
    XSync(d, False);
    window_ = window;
    // Managed: in a frame of the window manager's, shown, in the normal state.
    Waited managed = wait_until(
        [&] {
            return parent_of(window_) != root_window() && is_viewable(window_) &&
                   wm_state_of(window_) == NormalState;
        },
        "the window manager to show the test's own window", DESKTOP_SECONDS);
    if (!managed) {
        XDestroyWindow(d, window);
        XSync(d, False);
        throw std::runtime_error("expected " + managed.failure);
    }
}

OtherWindow::~OtherWindow()
{
    XDestroyWindow(connection(), window_);
    XSync(connection(), False);
}

WindowId parent_of(WindowId window)
{
    Window root, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(connection(), window, &root, &parent, &children, &count))
        parent = None;
    if (children)
        XFree(children);
    return parent;
}

WindowId top_level_of(WindowId window)
{
    const WindowId root = root_window();
    for (WindowId parent = parent_of(window); parent != NO_WINDOW && parent != root;
         parent = parent_of(window))
        window = parent;
    return window;
}

ScreenArea screen_area_of(WindowId window)
{
    Display *d = connection();
    XWindowAttributes attributes{};
    ScreenArea area;
    Window child;
    if (XGetWindowAttributes(d, window, &attributes) &&
        XTranslateCoordinates(d, window, DefaultRootWindow(d), -attributes.border_width,
                              -attributes.border_width, &area.x, &area.y, &child)) {
        area.width = attributes.width + 2 * attributes.border_width;
        area.height = attributes.height + 2 * attributes.border_width;
    }
    return area;
}

int wm_state_of(WindowId window)
{
    std::vector<unsigned long> state = cardinals(window, "WM_STATE", atom("WM_STATE"));
    return state.empty() ? 0 : int(state[0]);
}

std::string visible_name(WindowId window)
{
    return utf8_property(window, "_NET_WM_VISIBLE_NAME");
}

int frame_top_of(WindowId window)
{
    // left, right, top, bottom
    std::vector<unsigned long> extents = cardinals(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    return extents.size() == 4 ? int(extents[2]) : 0;
}

WindowId focused_window()
{
    Window focus = None;
    int revert;
    XGetInputFocus(connection(), &focus, &revert);
    return focus;
}

void activate(WindowId window)
{
    tell_window_manager(window, "_NET_ACTIVE_WINDOW", FROM_THE_USER, CurrentTime);
}

void ask_window_manager_to_close(WindowId window)
{
    tell_window_manager(window, "_NET_CLOSE_WINDOW", CurrentTime, FROM_THE_USER);
}

void iconify(WindowId window)
{
    Display *d = connection();
    XIconifyWindow(d, window, DefaultScreen(d));
    XSync(d, False);
}

SizeChanges::SizeChanges(WindowId window) : x_(connect_to_display(private_display_name()))
{
    XSelectInput(x_, window, StructureNotifyMask);
    // Asked after the selection, so that no change falls between the two.
    window_size(window, &width_, &height_, x_);
}

SizeChanges::~SizeChanges()
{
    disconnect_from_display(x_);
}

int SizeChanges::count()
{
    // The round trip brings every event the server sent before it.
    XSync(x_, False);
    while (XPending(x_)) {
        XEvent event;
        XNextEvent(x_, &event);
        if (event.type != ConfigureNotify)
            continue;
        const XConfigureEvent &c = event.xconfigure;
        if (c.width != width_ || c.height != height_)
            count_++;
        width_ = c.width;
        height_ = c.height;
    }
    return count_;
}
