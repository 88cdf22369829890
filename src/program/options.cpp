/*
 * Command line words become an Options, and from it each side gets its seat. read_options walks
 * the arguments once, storing values and noting in a Given what was named and how it was written;
 * check_together then judges the combinations, which can't be done earlier because options come in
 * any order. The helpers print their own message and return OPTIONS_WRONG, so a caller only passes
 * the failure on. own_side and seat_for read the finished Options, and seat_for relies on the
 * checks made here to keep the computer off the remote side.
 */
#include "program/options.h"

#include <cstdio>
#include <cstring>

#include "network/address.h"
#include "network/protocol.h"


// This is a printf format whose single %d receives DEFAULT_PORT, so a literal percent sign added
// to the text has to be written twice.
static const char USAGE[] =
    "Usage: dromelka [OPTION]...\n"
    "Two players race at one keyboard for the 190 coins of a maze.\n"
    "\n"
    "  --computer SIDE  the computer plays that side: left, right or both (the\n"
    "                   game then plays itself, and starts anew a few seconds\n"
    "                   after each end)\n"
    "  --level LEVEL    how well it plays, as a person of that strength would:\n"
    "                   easy (a child wins most games), normal (the default;\n"
    "                   about even with a quick player), hard (beats a quick\n"
    "                   player nearly always) or auto (starts as normal and\n"
    "                   after each game moves towards the player, so that the\n"
    "                   games are close)\n"
    "  --host           host a game over the network: wait for a player on another\n"
    "                   machine to join, and play the right side\n"
    "  --join [ADDRESS[:PORT]]\n"
    "                   join the game hosted at ADDRESS and play the left side;\n"
    "                   without an address, find one hosted on this network; this\n"
    "                   version speaks IPv4 only (a.b.c.d, or a name that has one)\n"
    "  --port N         the UDP port of a game over the network (default %d)\n"
    "  --no-port-mapping\n"
    "                   host without asking the router: by default the host asks\n"
    "                   the home router (UPnP-IGD, NAT-PMP, PCP) to forward the\n"
    "                   UDP port from the internet to this machine for the game,\n"
    "                   renewing it each half hour and removing it at the end, and\n"
    "                   names the address to join from the internet, or what\n"
    "                   stands in the way; this machine's own firewall stays as\n"
    "                   it is\n"
    "  --unpaced        draw pictures as fast as the machine can, not one a screen\n"
    "                   refresh (for measuring; the game plays at the same speed)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Keys: the arrow keys move the right player (yellow), W A S D the left one\n"
    "(blue), unless the computer plays that side; over the network either set\n"
    "moves this machine's player. Space starts a new game once every coin is\n"
    "taken; M turns the sound off and on; P pauses; F11 or Alt+Enter switches\n"
    "to full screen and back; Escape quits.\n"
    "\n"
    "The game reads its pictures and sounds from the folder \"media\" under the\n"
    "folder it is started from.\n";

// An index into these names is compared with RIGHT_SIDE and LEFT_SIDE, so the first two must stay
// in the order of Side; "both" comes last so that it equals neither.
static const char *const SIDE_NAMES[] = {"right", "left", "both"};
// The index found here is cast straight to Level, so the order must be that of the enum.
static const char *const LEVEL_NAMES[LEVELS] = {"easy", "normal", "hard", "auto"};

static const char TRY_HELP[] = "Try 'dromelka --help' for more information.\n";

static OptionsRead wrong(const char *what, const char *argument)
{
    fprintf(stderr, "dromelka: %s '%s'\n%s", what, argument, TRY_HELP);
    return OPTIONS_WRONG;
}

// An option given twice, or two that name one thing differently: both
// named, as written.
static OptionsRead clash(const char *what, const std::string &first, const std::string &second)
{
    fprintf(stderr, "dromelka: %s: '%s' and '%s'\n%s", what, first.c_str(), second.c_str(),
            TRY_HELP);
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
    // The "=" form may give an empty string, as "--port=" does, which is not NULL; the caller's
    // own check of the value has to deal with it.
    if (strncmp(argv[*i], name, length) == 0 && argv[*i][length] == '=')
        return argv[*i] + length + 1;
    // Moving *i on makes the caller's loop skip the value. The next word is taken whatever it
    // looks like: in "--port --host" the value is "--host", which then fails as a port.
    if (*i + 1 < argc)
        return argv[++*i];
    wrong("this option needs a value:", name);
    return NULL;
}

static bool is_option(const char *argument, const char *name)
{
    // The character after the name must end the word or be "=", so "--ports" is not taken for
    // "--port".
    size_t length = strlen(name);
    return strncmp(argument, name, length) == 0 &&
           (argument[length] == '\0' || argument[length] == '=');
}

static const char BAD_PORT[] = "the port is a number from 1 to 65535, not";

// The address to join, "HOST" or "HOST:PORT": its host into the options,
// and the port's text, when it names one, into *port.
static OptionsRead read_join(const char *value, Options *options, std::string *port)
{
    switch (split_address(value, &options->join_host, port)) {
    case ADDRESS_READ:
        break;
    case ADDRESS_IPV6:
        return wrong("this version speaks IPv4 only; it cannot join the IPv6 address", value);
    case ADDRESS_NO_HOST:
        return wrong("the address to join names no host:", value);
    case ADDRESS_NO_PORT:
        return wrong("the port after the colon is missing in", value);
    }
    // Only the range is checked here; the text is turned into options->port in check_together,
    // once it is known whether --port was given too.
    if (!port->empty() && port_number(port->c_str()) < 0)
        return wrong(BAD_PORT, port->c_str());
    return OPTIONS_PLAY;
}

// What the command line named so far, as written, for the options that
// must not clash.
struct Given {
    // Level and port have defaults in Options, so their values alone can't tell whether the player
    // named them.
    bool level, port;
    std::string role;         // "--host", "--join" or "--join ADDRESS"
    std::string port_option;  // "--port N"
    std::string join_port;    // the port --join's address named, if any
};

// --host, or --join with its address or none (then it looks for a game).
static OptionsRead read_role(const char *argument, int argc, char **argv, int *i,
                             Options *options, Given *given)
{
    // The caller passes only "--host" or a form of "--join", so the third character is enough to
    // tell them apart.
    Role role = argument[2] == 'h' ? HOST : JOIN;
    if (options->role != PLAY_HERE && options->role != role)
        return wrong("a game is hosted or joined, not both:", argument);
    // Index 7 is just past "--join=". Without "=", the next word is the address unless it starts
    // with "-": "--join --port 5000" names no address, so join_host stays empty and --port is read
    // as the next option.
    const char *address = NULL;
    if (role == JOIN && argument[6] == '=')
        address = argument + 7;
    else if (role == JOIN && *i + 1 < argc && argv[*i + 1][0] != '-')
        address = argv[++*i];
    // Both spellings are brought to the one with a space, so "--join=a.b.c.d" is shown in messages
    // as "--join a.b.c.d".
    std::string written = address ? std::string("--join ") + address : std::string(argument);
    // A repeated role is refused even when both say the same. This must come before given->role is
    // overwritten, as the message shows the earlier wording.
    if (options->role == role)
        return clash(role == HOST ? "a game is hosted once" : "a game joins one address",
                     given->role, written);
    options->role = role;
    given->role = written;
    return address ? read_join(address, options, &given->join_port) : OPTIONS_PLAY;
}

// What the options cannot mean together, said on stderr; OPTIONS_PLAY when
// they can.
static OptionsRead check_together(Options *options, const Given *given)
{
    if (!options->ask_router && options->role != HOST)
        return wrong("--no-port-mapping is the host's; name", "--host");
    // The port may be named twice if the numbers agree: "--port 5000 --join host:5000" passes,
    // while "--join host:5001" with the same --port is a clash. Without --port, the address's port
    // replaces the default.
    if (!given->join_port.empty()) {
        int port = port_number(given->join_port.c_str());
        if (given->port && port != options->port)
            return clash("a game has one port", given->role, given->port_option);
        options->port = port;
    }
    bool computer = options->computer_plays[RIGHT_SIDE] || options->computer_plays[LEFT_SIDE];
    if (given->level && !computer)
        return wrong("--level is the computer's; name the side it plays with --computer, as in",
                     "--computer right");
    if (given->port && options->role == PLAY_HERE)
        return wrong("--port is for a game over the network; name", "--host or --join");
    if (options->role == PLAY_HERE)
        return OPTIONS_PLAY;
    // Over the network the computer may take only this machine's own side, so "--host --computer
    // both" is refused because it sets the left side as well.
    Side own = own_side(options);
    if (options->computer_plays[other_side(own)])
        return wrong(own == RIGHT_SIDE ? "the host plays the right side; the computer may play it, "
                                         "as in"
                                       : "the machine that joins plays the left side; the "
                                         "computer may play it, as in",
                     own == RIGHT_SIDE ? "--computer right" : "--computer left");
    return OPTIONS_PLAY;
}

OptionsRead read_options(int argc, char **argv, Options *options)
{
    *options = Options{};
    // These are the fields whose defaults are not zero; the clearing above already gives
    // PLAY_HERE, no computer sides and an empty join_host.
    options->paced = true;
    options->level = LEVEL_NORMAL;
    options->port = DEFAULT_PORT;
    options->ask_router = true;
    Given given = {};
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        // Help and version answer as soon as they are reached: a wrong option before them is still
        // reported, while words after them are not read and check_together does not run.
        if (strcmp(argument, "--help") == 0) {
            printf(USAGE, DEFAULT_PORT);
            return OPTIONS_DONE;
        }
        if (strcmp(argument, "--version") == 0) {
            printf("dromelka %s\n", DROMELKA_VERSION);
            return OPTIONS_DONE;
        }
        if (strcmp(argument, "--unpaced") == 0) {
            options->paced = false;
        } else if (strcmp(argument, "--no-port-mapping") == 0) {
            options->ask_router = false;
        } else if (is_option(argument, "--computer")) {
            const char *value = value_of("--computer", argc, argv, &i);
            if (!value)
                return OPTIONS_WRONG;
            int side = named(value, SIDE_NAMES, 3);
            if (side < 0)
                return wrong("the computer plays left, right or both, not", value);
            // Each flag is set unless the other side alone was named: "left" clears the right flag
            // and sets the left, and "both" differs from either side, so it sets the two. A later
            // --computer replaces both flags.
            options->computer_plays[RIGHT_SIDE] = side != LEFT_SIDE;
            options->computer_plays[LEFT_SIDE] = side != RIGHT_SIDE;
        } else if (is_option(argument, "--level")) {
            const char *value = value_of("--level", argc, argv, &i);
            if (!value)
                return OPTIONS_WRONG;
            int level = named(value, LEVEL_NAMES, LEVELS);
            if (level < 0)
                return wrong("the level is easy, normal, hard or auto, not", value);
            options->level = (Level)level;
            given.level = true;
        } else if (strcmp(argument, "--host") == 0 || is_option(argument, "--join")) {
            if (read_role(argument, argc, argv, &i, options, &given) != OPTIONS_PLAY)
                return OPTIONS_WRONG;
        } else if (is_option(argument, "--port")) {
            const char *value = value_of("--port", argc, argv, &i);
            if (!value)
                return OPTIONS_WRONG;
            // Tested before the new value is parsed, so a second --port is a clash even with the
            // same number, and port_option still holds the first wording.
            if (given.port)
                return clash("a game has one port", given.port_option,
                             std::string("--port ") + value);
            options->port = port_number(value);
            if (options->port < 0)
                return wrong(BAD_PORT, value);
            given.port = true;
            given.port_option = std::string("--port ") + value;
        } else if (argument[0] == '-') {
            // Reached only after every known name has failed to match. "--host=x" ends here too,
            // since --host takes no value and is compared as a whole word.
            return wrong("unrecognised option", argument);
        } else {
            return wrong("unexpected argument", argument);
        }
    }
    return check_together(options, &given);
}

// A game played here also gets RIGHT_SIDE, which means nothing there; callers in this file look at
// the role first.
Side own_side(const Options *options)
{
    return options->role == JOIN ? LEFT_SIDE : RIGHT_SIDE;
}

// The order of the tests matters: the other machine's side is settled first, then the computer,
// then the keys. With "--join --computer left", the right seat is remote and the left is the
// computer's.
Seat seat_for(const Options *options, Side side, unsigned seed)
{
    if (options->role != PLAY_HERE && side != own_side(options))
        return remote_seat();
    if (options->computer_plays[side])
        return computer_seat(options->level, seed);
    // The argument is a mask with one bit for each KeySet, so over the network both bits are set
    // and either set of keys moves the one local player.
    if (options->role != PLAY_HERE)
        return keys_seat(1u << ARROW_KEYS | 1u << LETTER_KEYS);
    return keys_seat(1u << (side == RIGHT_SIDE ? ARROW_KEYS : LETTER_KEYS));
}
