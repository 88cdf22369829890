// Leaks on purpose, for the check that valgrind.supp hides what the graphics
// libraries leave behind and never what our own code loses: a block from our
// own code, a shared-memory image that our own code makes, and the same
// image made through a stand-in for Mesa's GLX (stand_in_glx.cpp), as Mesa
// makes it when it shows a picture.

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

extern "C" XImage *stand_in_glx_image(Display *display);

// Where each leaked block is kept until its last pointer is dropped.
void *volatile kept;

__attribute__((noinline)) static void leak_from_our_code()
{
    kept = malloc(48);
    kept = nullptr;
}

__attribute__((noinline)) static void shm_image_from_our_code(Display *display)
{
    XShmSegmentInfo info{};
    kept = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)),
                           DefaultDepth(display, DefaultScreen(display)), ZPixmap, nullptr,
                           &info, 8, 8);
    kept = nullptr;
}

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "leaks: no X display\n");
        return 2;
    }
    leak_from_our_code();
    shm_image_from_our_code(display);
    kept = stand_in_glx_image(display);
    kept = nullptr;
    XCloseDisplay(display);
    return 0;
}
