// Linked into every program of the sanitizer build, nowhere else.
//
// LeakSanitizer looks for leaks after Allegro's exit hook has closed the
// display, and closing it makes Mesa unload its driver. Memory that the
// driver kept in its own globals then looks leaked, and the report shows its
// frames as "<unknown module>", which no suppression can name. With dlclose
// doing nothing the driver stays loaded to the end, its globals still count,
// and what it does leak shows under its own name (see lsan.supp).
extern "C" int dlclose(void *)
{
    return 0;
}
