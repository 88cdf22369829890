/*
 * Turns the command line into an Options, reading the arguments once from left to right.
 * read_options sets the defaults, then lets is_option recognise an option that takes a value,
 * value_of fetch that value and named look it up in a table of words. The first wrong argument
 * ends the reading with a message from wrong, and what depends on two options is checked after the
 * loop.
 */
#include "options.h"

#include <cstdio>
#include <cstring>

static const char USAGE[] =
    "Usage: dromelka [OPTION]...\n"
    "Two players race at one keyboard for the 190 coins of a maze.\n"
    "\n"
    "  --computer SIDE  the computer plays that side: left, right or both (the\n"
    "                   game then plays itself, and starts anew a few seconds\n"
    "                   after each end)\n"
    "  --level LEVEL    how well it plays: easy, normal (the default) or hard\n"
    "  --unpaced        draw pictures as fast as the machine can, not one a screen\n"
    "                   refresh (for measuring; the game plays at the same speed)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Keys: the arrow keys move the right player (yellow), W A S D the left one\n"
    "(blue), unless the computer plays that side; Space starts a new game once\n"
    "every coin is taken; M turns the sound off and on; P pauses; F11 or\n"
    "Alt+Enter switches to full screen and back; Escape quits.\n"
    "\n"
    "The game reads its pictures and sounds from the folder \"media\" under the\n"
    "folder it is started from.\n";

// The index of a name is used as a side, so "right" and "left" must stand at RIGHT_SIDE and
// LEFT_SIDE, and "both" at an index equal to neither.
static const char *const SIDE_NAMES[] = {"right", "left", "both"};
// In the order of Level, since read_options casts the index to it.
static const char *const LEVEL_NAMES[LEVELS] = {"easy", "normal", "hard"};

static OptionsRead wrong(const char *what, const char *argument)
{
    fprintf(stderr, "dromelka: %s '%s'\nTry 'dromelka --help' for more information.\n", what,
            argument);
    return OPTIONS_WRONG;
}

// The index of value among count names, or -1.
static int named(const char *value, const char *const *names, int count)
{
    for (int i = 0; i < count; i++)
        if (strcmp(value, names[i]) == 0)
            return i;
    return -1;
}

// The value of an option that takes one, written "--name value" or
// "--name=value"; NULL, after saying so, when it has none.
static const char *value_of(const char *name, int argc, char **argv, int *i)
{
    size_t length = strlen(name);
    // For "--level=hard" length is 7, the '=' is at index 7 and the value "hard" starts at 8.
    if (strncmp(argv[*i], name, length) == 0 && argv[*i][length] == '=')
        return argv[*i] + length + 1;
    // Moves the caller's index on, so the loop doesn't read the value as an argument. Whatever
    // comes next is taken: in "--computer --level" the side is "--level", which the lookup then
    // refuses.
    if (*i + 1 < argc)
        return argv[++*i];
    wrong("this option needs a value:", name);
    return NULL;
}

static bool is_option(const char *argument, const char *name)
{
    size_t length = strlen(name);
    // The character after the name must end it, or "--levels" would pass for "--level".
    return strncmp(argument, name, length) == 0 &&
           (argument[length] == '\0' || argument[length] == '=');
}

OptionsRead read_options(int argc, char **argv, Options *options)
{
    *options = Options{};
    options->paced = true;
    options->level = LEVEL_NORMAL;
    // The level alone can't tell "--level normal" from the default, and the check after the loop
    // needs to know.
    bool level_named = false;
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        // Takes effect when reached: a wrong argument before it is still refused, and those after
        // it are never read.
        if (strcmp(argument, "--help") == 0) {
            fputs(USAGE, stdout);
            return OPTIONS_DONE;
        }
        if (strcmp(argument, "--version") == 0) {
            printf("dromelka %s\n", DROMELKA_VERSION);
            return OPTIONS_DONE;
        }
        if (strcmp(argument, "--unpaced") == 0) {
            options->paced = false;
        } else if (is_option(argument, "--computer")) {
            const char *value = value_of("--computer", argc, argv, &i);
            if (!value)
                return OPTIONS_WRONG;
            int side = named(value, SIDE_NAMES, 3);
            if (side < 0)
                return wrong("the computer plays left, right or both, not", value);
            // Each side is the computer's unless the other one was named, so "both" sets the two.
            // Both flags are written each time, so the last --computer wins.
            options->computer_plays[RIGHT_SIDE] = side != LEFT_SIDE;
            options->computer_plays[LEFT_SIDE] = side != RIGHT_SIDE;
        } else if (is_option(argument, "--level")) {
            const char *value = value_of("--level", argc, argv, &i);
            if (!value)
                return OPTIONS_WRONG;
            int level = named(value, LEVEL_NAMES, LEVELS);
            if (level < 0)
                return wrong("the level is easy, normal or hard, not", value);
            options->level = (Level)level;
            level_named = true;
        } else if (argument[0] == '-') {
            return wrong("unrecognised option", argument);
        } else {
            return wrong("unexpected argument", argument);
        }
    }
    // Checked only here so that the two options may come in either order.
    if (level_named && !options->computer_plays[RIGHT_SIDE] && !options->computer_plays[LEFT_SIDE])
        return wrong("--level is the computer's; name the side it plays with --computer, as in",
                     "--computer right");
    return OPTIONS_PLAY;
}
