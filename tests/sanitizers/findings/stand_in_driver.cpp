// Stands in for Mesa's software driver (built as libgallium-stand-in.so, a
// name the suppressions take for the driver's): the faults it makes here are
// the ones the real driver is known for and that the suppressions hide.
#include <cstdlib>
#include <cstring>

// Keeps the compiler from seeing through the freed memory.
static char *volatile kept;
static volatile int compared;

// Compares a setting's name in a block it has already freed, as the driver
// does when its screen is set up again by the library's exit hook.
extern "C" int stand_in_driver_reads_freed_settings()
{
    kept = strdup("vblank_mode");
    free(kept);
    // Kept, not returned: a tail call would leave this library's frame off
    // the stack.
    compared = strcmp(kept, "vblank_mode");
    return compared;
}

// Drops the only pointer to a block of its own.
extern "C" void stand_in_driver_leaks()
{
    kept = static_cast<char *>(malloc(64));
    kept = nullptr;
}
