// Built as libGLX_mesa.so: makes its shared-memory image the way Mesa's GLX
// does, so that the leak shows the same frames as Mesa's.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

volatile int last_width;

extern "C" XImage *stand_in_glx_image(Display *display)
{
    XShmSegmentInfo info{};
    XImage *image = XShmCreateImage(display, DefaultVisual(display, DefaultScreen(display)),
                                    DefaultDepth(display, DefaultScreen(display)), ZPixmap,
                                    nullptr, &info, 8, 8);
    // Work after the call keeps this frame on the stack: no tail call.
    last_width = image ? image->width : 0;
    return image;
}
