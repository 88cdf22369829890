// Linked into every program of the sanitizer build, nowhere else: how its
// sanitizers report, built in so that it holds however a program is started
// (by scripts/test, by ctest alone, by hand). What ASAN_OPTIONS, LSAN_OPTIONS
// or UBSAN_OPTIONS say still wins, key by key.
//
// The first finding stops the program with a non-zero exit code, and each
// report goes to a file in SANITIZER_REPORTS rather than to stderr: not every
// test looks at how the game it started ended (one that failed half way kills
// it), so scripts/test fails the run when any report is there.
//
// intercept_tls_get_addr=0: the runtime of GCC 12 records the dynamic TLS
// blocks of libraries loaded with dlopen (Mesa's driver is one) through its
// __tls_get_addr interceptor, takes some of them for blocks of an older glibc
// layout, and the leak checker's tracer then reads past them at exit and
// crashes now and then ("Tracer caught signal 11"). Without the interceptor
// the leak checker does not scan those blocks; nothing of the game lives in
// dynamic TLS.

#define OPTION_PATH(key, path) key "='" path "'"

extern "C" const char *__asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:"
           OPTION_PATH("log_path", SANITIZER_REPORTS "/asan") ":"
           OPTION_PATH("suppressions", SANITIZER_SETTINGS "/asan.supp");
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0:" OPTION_PATH("suppressions", SANITIZER_SETTINGS "/lsan.supp");
}

extern "C" const char *__ubsan_default_options()
{
    // UndefinedBehaviorSanitizer writes to AddressSanitizer's log_path in this
    // build; a log_path of its own would send its reports back to stderr.
    return "halt_on_error=1:print_stacktrace=1";
}
