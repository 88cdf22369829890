// Makes one fault on purpose, named by its argument, for the check that the
// sanitizer build still reports the game's own faults while its suppressions
// hide the driver's (findings_test.sh).
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int stand_in_driver_reads_freed_settings();
extern "C" void stand_in_driver_leaks();

static char *volatile kept;

__attribute__((noinline)) static void leak_from_our_code()
{
    kept = static_cast<char *>(malloc(64));
    kept = nullptr;
}

// At exit, as the game's close exit leaves the rest to the library's hook.
__attribute__((noinline)) static void use_after_free_from_our_code()
{
    kept = strdup("Dromelka-2013");
    free(kept);
    printf("%d\n", strcmp(kept, "Dromelka-2013"));
}

static void driver_reads_freed_settings()
{
    printf("%d\n", stand_in_driver_reads_freed_settings());
}

int main(int argc, char **argv)
{
    const char *fault = argc > 1 ? argv[1] : "";
    if (strcmp(fault, "our-leak") == 0)
        leak_from_our_code();
    else if (strcmp(fault, "driver-leak") == 0)
        stand_in_driver_leaks();
    else if (strcmp(fault, "our-use-after-free-at-exit") == 0)
        atexit(use_after_free_from_our_code);
    else if (strcmp(fault, "driver-use-after-free-at-exit") == 0)
        atexit(driver_reads_freed_settings);
    else {
        fprintf(stderr, "findings: unknown fault '%s'\n", fault);
        return 2;
    }
    return 0;
}
