#include "options.h"

#include <cstdio>
#include <cstring>

static const char USAGE[] =
    "Usage: dromelka [OPTION]...\n"
    "Two players race at one keyboard for the 190 coins of a maze.\n"
    "\n"
    "  --unpaced   draw pictures as fast as the machine can, not one a screen\n"
    "              refresh (for measuring; the game plays at the same speed)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Keys: the arrow keys move the right player (yellow), W A S D the left one\n"
    "(blue); Space starts a new game once every coin is taken; M turns the\n"
    "sound off and on; P pauses; F11 or Alt+Enter switches to full screen and\n"
    "back; Escape quits.\n"
    "\n"
    "The game reads its pictures and sounds from the folder \"media\" under the\n"
    "folder it is started from.\n";

static OptionsRead wrong(const char *what, const char *argument)
{
    fprintf(stderr, "dromelka: %s '%s'\nTry 'dromelka --help' for more information.\n", what,
            argument);
    return OPTIONS_WRONG;
}

OptionsRead read_options(int argc, char **argv, Options *options)
{
    *options = Options{true};
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        if (strcmp(argument, "--help") == 0) {
            fputs(USAGE, stdout);
            return OPTIONS_DONE;
        }
        if (strcmp(argument, "--version") == 0) {
            printf("dromelka %s\n", DROMELKA_VERSION);
            return OPTIONS_DONE;
        }
        if (strcmp(argument, "--unpaced") == 0)
            options->paced = false;
        else if (argument[0] == '-')
            return wrong("unrecognised option", argument);
        else
            return wrong("unexpected argument", argument);
    }
    return OPTIONS_PLAY;
}
