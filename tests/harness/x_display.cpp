/*
 * Wraps Xlib, XTest and XFixes so that a test can look at a window and act on it. The calls that
 * take no connection share one opened on first use, and the others run on the connection they are
 * given. Both ways of connecting install the same error handler, which keeps the last error code
 * for the current thread. A check that depends on that code clears it, makes its request, syncs,
 * and only then reads it. Calls that change focus, pointer or keys end with XSync, so the server
 * has processed the request before they return.
 */
#include "x_display.h"

#include <stdexcept>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include "game_process.h"
#include "private_display.h"
#include "wait.h"

namespace {

// Declared ahead of its definition because the default argument of atom() names it.
Display *x_connection();

// Of whichever connection: the handler is the process's, and each check
// syncs its own connection before it reads this. The handler runs in the
// thread that syncs, so a test that reads two displays at once, one a
// thread, reads its own errors.
thread_local int last_x_error = 0;

int remember_x_error(Display *, XErrorEvent *event)
{
    // Xlib's default handler ends the process on a protocol error; noting the code and returning
    // lets the test carry on.
    last_x_error = event->error_code;
    return 0;
}

Atom atom(const char *name, Display *d = x_connection())
{
    return XInternAtom(d, name, False);
}

// Alpha sits in the top byte but goes last in Rgba: 0x80FF0000 becomes red 255, green 0, blue 0,
// alpha 128.
Rgba from_argb(unsigned long argb)
{
    return Rgba{int((argb >> 16) & 0xff), int((argb >> 8) & 0xff), int(argb & 0xff),
                int((argb >> 24) & 0xff)};
}

}  // namespace

namespace {

Display *x_connection()
{
    // The static is initialised once, even when threads race for it. If the lambda throws, it
    // stays uninitialised and the next call tries to connect again.
    static Display *display = [] {
        Display *d = XOpenDisplay(private_display_name().c_str());
        if (!d)
            throw std::runtime_error("cannot connect to " + private_display_name());
        XSetErrorHandler(remember_x_error);
        return d;
    }();
    return display;
}

}  // namespace

XConnection test_connection()
{
    return x_connection();
}

// The caller owns the connection and ends it with disconnect_from_display().
XConnection connect_to_display(const std::string &name)
{
    Display *d = XOpenDisplay(name.c_str());
    if (!d)
        throw std::runtime_error("cannot connect to " + name);
    XSetErrorHandler(remember_x_error);
    return d;
}

void disconnect_from_display(XConnection x)
{
    if (x)
        XCloseDisplay(x);
}

std::vector<unsigned long> cardinals(WindowId window, const char *name, unsigned long type,
                                     XConnection x)
{
    // Xlib hands 32-bit items over as longs.
    std::vector<unsigned long> items;
    Atom actual_type;
    int format;
    unsigned long count, remaining;
    unsigned char *data = nullptr;
    // The length limit counts 32-bit units, not bytes. A property of another type or format yields
    // an empty list, so callers need only check the size.
    if (XGetWindowProperty(x, window, atom(name, x), 0, 1 << 20, False, type,
                           &actual_type, &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
        unsigned long *values = reinterpret_cast<unsigned long *>(data);
        items.assign(values, values + count);
    }
    // Freed outside the branch above, since Xlib can return a buffer even when the format is not
    // the one wanted.
    if (data)
        XFree(data);
    return items;
}

std::string utf8_property(WindowId window, const char *name)
{
    Atom actual_type;
    int format;
    unsigned long count, remaining;
    unsigned char *data = nullptr;
    std::string text;
    // 1024 units of 32 bits is 4096 bytes; a longer text is cut there. The items are bytes here,
    // so count is the length of the text.
    if (XGetWindowProperty(x_connection(), window, atom(name), 0, 1024, False,
                           atom("UTF8_STRING"), &actual_type, &format, &count, &remaining,
                           &data) == Success &&
        data)
        text.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    return text;
}

bool window_exists(WindowId window, XConnection x)
{
    XWindowAttributes attributes;
    last_x_error = 0;
    bool ok = XGetWindowAttributes(x, window, &attributes);
    XSync(x, False);
    return ok && last_x_error == 0;
}

bool is_viewable(WindowId window, XConnection x)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

namespace {

// The viewable window of the process in the window's tree, depth first.
WindowId find_in_tree(WindowId window, pid_t pid, Display *d)
{
    // The window itself is tested before its children. One that carries the pid but is not
    // viewable is passed over, and the search goes on below it.
    std::vector<unsigned long> owner = cardinals(window, "_NET_WM_PID", XA_CARDINAL, d);
    if (owner.size() == 1 && pid_t(owner[0]) == pid && is_viewable(window, d))
        return window;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    WindowId found = NO_WINDOW;
    // The loop stops at the first match, yet the list of children is still freed below.
    if (XQueryTree(d, window, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count && found == NO_WINDOW; i++)
            found = find_in_tree(children[i], pid, d);
    if (children)
        XFree(children);
    return found;
}

}  // namespace

WindowId find_window_of(pid_t pid, double seconds, XConnection d)
{
    WindowId found = NO_WINDOW;
    wait_until(
        [&] {
            found = find_in_tree(DefaultRootWindow(d), pid, d);
            // A process that has ended can't show a window any more, so the wait stops early and
            // found stays NO_WINDOW.
            return found != NO_WINDOW || has_ended(pid);
        },
        "the window of process " + std::to_string(pid), seconds, 0.02);
    return found;
}

std::string window_title(WindowId window)
{
    return utf8_property(window, "_NET_WM_NAME");
}

WindowClass window_class(WindowId window)
{
    WindowClass names;
    // Zeroed so that the frees below skip both names when the window has no class.
    XClassHint hint{};
    if (XGetClassHint(x_connection(), window, &hint)) {
        names.instance = hint.res_name ? hint.res_name : "";
        names.class_name = hint.res_class ? hint.res_class : "";
    }
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return names;
}

void window_size(WindowId window, int *width, int *height, XConnection x)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    *width = attributes.width;
    *height = attributes.height;
}

Picture capture(WindowId window, XConnection d)
{
    int width, height;
    window_size(window, &width, &height, d);
    // Cleared after window_size(), whose own request may fail on a window that has gone; from here
    // on only the image request matters.
    last_x_error = 0;
    XImage *image = XGetImage(d, window, 0, 0, width, height, AllPlanes, ZPixmap);
    XSync(d, False);
    Picture picture;
    // XGetImage also fails for a window that is unmapped or partly off the screen, so the picture
    // comes back empty then too.
    if (!image || last_x_error != 0) {
        if (image)
            XDestroyImage(image);
        return picture;
    }
    picture = blank_picture(width, height);
    // With this common layout a pixel can be read straight from memory as 0xRRGGBB, which spares a
    // call to XGetPixel for each one.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                       image->green_mask == 0xff00 && image->blue_mask == 0xff &&
                       image->byte_order == LSBFirst;
    for (int y = 0; y < height; y++) {
        // Rows are found by bytes_per_line, as a row may be padded beyond its width.
        const uint32_t *row = reinterpret_cast<const uint32_t *>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < width; x++) {
            unsigned long p = plain ? row[x] : XGetPixel(image, x, y);
            picture.at(x, y) = Rgb{int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
        }
    }
    XDestroyImage(image);
    return picture;
}

RgbaPicture window_icon(WindowId window)
{
    std::vector<unsigned long> items = cardinals(window, "_NET_WM_ICON", XA_CARDINAL);
    RgbaPicture icon;
    // The property holds width, height, then one item per pixel: a 40x40 icon needs 2 + 1600 =
    // 1602 items. A shorter list gives an empty icon.
    if (items.size() < 2 || items.size() < 2 + items[0] * items[1])
        return icon;
    // The first picture of the property; the game sets only one.
    icon.width = int(items[0]);
    icon.height = int(items[1]);
    for (int i = 0; i < icon.width * icon.height; i++)
        icon.pixels.push_back(from_argb(items[2 + i]));
    return icon;
}

RgbaPicture pointer_picture(int *hot_x, int *hot_y)
{
    RgbaPicture picture;
    XFixesCursorImage *image = XFixesGetCursorImage(x_connection());
    // Without an image the hot spot outputs are left as the caller set them.
    if (!image)
        return picture;
    picture.width = image->width;
    picture.height = image->height;
    // XFixes, too, stores each 32-bit pixel in an unsigned long, so from_argb() takes the items
    // unchanged. Their colours are already multiplied by alpha.
    for (int i = 0; i < picture.width * picture.height; i++)
        picture.pixels.push_back(from_argb(image->pixels[i]));
    *hot_x = image->xhot;
    *hot_y = image->yhot;
    XFree(image);
    return picture;
}

WindowId root_window()
{
    return DefaultRootWindow(x_connection());
}

void give_focus(WindowId window)
{
    Display *d = x_connection();
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
}

void move_pointer(WindowId window, int x, int y)
{
    Display *d = x_connection();
    int root_x = 0, root_y = 0;
    Window child;
    // XTest takes positions on the screen, so the window's coordinates are translated to the
    // root's first. The -1 below means the screen the pointer is on now.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(d, -1, root_x, root_y, CurrentTime);
    XSync(d, False);
}

void point_into(WindowId window, int x, int y, XConnection d)
{
    // With None as the source window the pointer moves wherever it was before. The focus is set
    // explicitly, so the keyboard does not depend on a window manager.
    XWarpPointer(d, None, window, 0, 0, 0, 0, x, y);
    XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
}

static void send_key(Key key, bool down, Display *d)
{
    // XTest works with keycodes, so the KeySym is looked up in the server's current keyboard
    // mapping. No modifier is pressed along with it.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), down, CurrentTime);
    XSync(d, False);
}

// The key stays down until release_key() is called for it.
void press_key(Key key, XConnection x)
{
    send_key(key, true, x);
}

void release_key(Key key, XConnection x)
{
    send_key(key, false, x);
}

void ask_to_close(WindowId window, XConnection x)
{
    Display *d = x;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("WM_PROTOCOLS", d);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(atom("WM_DELETE_WINDOW", d));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events it selected.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}
