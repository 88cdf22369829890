/*
 * Reads the arguments into a RelayOptions: defaults first, then each option through a table of its
 * name, the kind of its value and the field it fills, and last a check for the three settings that
 * have no default. read_value parses by kind and converts units. The first error is printed by
 * wrong and ends the reading, with the options perhaps partly filled. Giving an option again
 * replaces its value, except for --outage, which adds another.
 */
#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Every run ends by itself; a day is longer than any test or benchmark.
constexpr double MAX_SECONDS = 24 * 60 * 60;
// The message in read_value spells this limit out as 60000, so the two must change together.
constexpr double MAX_DELAY_MS = 60 * 1000;
// USAGE states this default and the next one as text, which must be kept in step.
constexpr double DEFAULT_REORDER_HOLD_MS = 30;
constexpr double DEFAULT_ON_DEMAND_OUTAGE_SECONDS = 5;

static const char USAGE[] =
    "Usage: relay --listen ADDRESS:PORT --to ADDRESS:PORT --seconds N [OPTION]...\n"
    "Relays UDP datagrams between clients and a target, impaired like a poor\n"
    "network: delayed, jittered, lost, duplicated, reordered, cut off.\n"
    "Addresses are numeric, as 127.0.0.1:4000 or [::1]:4000, and only loopback\n"
    "(127.0.0.0/8, ::1) or the test range 192.0.2.0/24.\n"
    "\n"
    "  --listen ADDRESS:PORT  where clients send to; port 0 takes a free one\n"
    "  --to ADDRESS:PORT      the target; each client reaches it from a port of\n"
    "                         its own, and at most 4 clients are served\n"
    "  --seconds N            end N seconds after the start (at most a day)\n"
    "  --round-trip MS        delay there and back, half each way (default 0)\n"
    "  --jitter MS            each datagram's delay varies by up to ± MS, never\n"
    "                         below zero and never reordering (default 0)\n"
    "  --loss FRACTION        the share of datagrams lost, 0 to 1 (default 0)\n"
    "  --duplicate FRACTION   the share sent twice (default 0)\n"
    "  --reorder FRACTION     the share held back so that those after them\n"
    "                         overtake them (default 0)\n"
    "  --reorder-hold MS      every datagram sent up to MS after a held one\n"
    "                         overtakes it (default 30)\n"
    "  --outage START:LENGTH  drop everything both ways from START seconds after\n"
    "                         the start for LENGTH seconds; up to 16 of them\n"
    "  --on-demand-outage S   the length of the outage that SIGUSR1 starts\n"
    "                         (default 5)\n"
    "  --seed N               the seed of every random decision (default 1)\n"
    "  --help                 show this help and exit\n"
    "\n"
    "The first line on stdout is \"listening ADDRESS:PORT\"; at the end, after\n"
    "--seconds or on SIGTERM or SIGINT, one \"NAME VALUE\" line a counter follows,\n"
    "upstream_* for the clients' datagrams and downstream_* for the target's.\n";

// Returns OPTIONS_WRONG so that a caller can report and leave in one statement.
static OptionsRead wrong(const char *what, const char *argument)
{
    fprintf(stderr, "relay: %s '%s'\nTry 'relay --help' for more information.\n", what, argument);
    return OPTIONS_WRONG;
}

static bool is_option(const char *argument, const char *name)
{
    // The character after the name must end the argument or be '=', or "--reorder-hold" would also
    // match "--reorder".
    size_t length = strlen(name);
    return strncmp(argument, name, length) == 0 &&
           (argument[length] == '\0' || argument[length] == '=');
}

// The value of an option, written "--name value" or "--name=value"; NULL
// when it has none.
static const char *value_of(const char *name, int argc, char **argv, int *i)
{
    // Relies on is_option having matched, so the argument is at least this long. "--loss=" yields
    // an empty text rather than NULL, and number_in refuses that.
    size_t length = strlen(name);
    if (argv[*i][length] == '=')
        return argv[*i] + length + 1;
    // Moving i on keeps the caller's loop from reading the value as an option. The next argument
    // is taken even if it starts with a dash: "--loss --seed" fails as a bad fraction.
    if (*i + 1 < argc)
        return argv[++*i];
    return NULL;
}

// A decimal number, the whole of text, in [low, high].
static bool number_in(const char *text, double low, double high, double *number)
{
    char *end = NULL;
    errno = 0;
    *number = strtod(text, &end);
    // In turn: something was parsed, nothing trails it, it did not overflow, and it is not the
    // "inf" or "nan" that strtod accepts. errno is cleared beforehand because strtod leaves it
    // alone on success.
    return end != text && *end == '\0' && errno == 0 && std::isfinite(*number) &&
           *number >= low && *number <= high;
}

static int64_t microseconds(double seconds)
{
    // Rounded, since a product that lands just below a whole number would lose a microsecond if
    // cut off.
    return std::llround(seconds * 1e6);
}

static bool read_outage(const char *text, Outage *outage)
{
    const char *colon = strchr(text, ':');
    if (!colon)
        return false;
    // number_in demands that the whole text be a number, so the part before the colon is copied
    // out. "2:0.5" becomes a start of 2000000 and a length of 500000; a start of 0 is accepted, a
    // length of 0 is not.
    std::string start_text(text, colon);
    double start = 0;
    double length = 0;
    if (!number_in(start_text.c_str(), 0, MAX_SECONDS, &start) ||
        !number_in(colon + 1, 0, MAX_SECONDS, &length) || length <= 0)
        return false;
    *outage = Outage{microseconds(start), microseconds(length)};
    return true;
}

static bool read_seed(const char *text, uint64_t *seed)
{
    char *end = NULL;
    errno = 0;
    *seed = strtoull(text, &end, 10);
    // strtoull skips spaces and accepts a sign, turning "-1" into the greatest value, so the first
    // character must be a digit. That refuses an empty text too.
    return text[0] >= '0' && text[0] <= '9' && *end == '\0' && errno == 0;
}

enum ValueKind {
    ADDRESS,        // Address
    MILLISECONDS,   // int64_t, kept in microseconds
    FRACTION,       // double, 0 to 1
    SECONDS,        // double, above 0
    OUTAGE,         // the next free one of an Impairment's scheduled outages
    SEED,           // uint64_t
};

struct ValueOption {
    const char *name;
    ValueKind kind;
    // read_value casts this by kind, and the compiler cannot check that the two agree in a table
    // entry.
    void *value;   // of the kind's type, in the options being read
};

// One option's value into its place; wrong, naming it, when it cannot be.
static OptionsRead read_value(const ValueOption &option, const char *text, Impairment *impairment)
{
    std::string name = option.name;
    std::string error;
    double number = 0;
    switch (option.kind) {
    case ADDRESS:
        if (!parse_address(text, static_cast<Address *>(option.value), &error))
            return wrong((name + ": " + error + ":").c_str(), text);
        break;
    case MILLISECONDS:
        if (!number_in(text, 0, MAX_DELAY_MS, &number))
            return wrong((name + " takes milliseconds, 0 to 60000, not").c_str(), text);
        *static_cast<int64_t *>(option.value) = microseconds(number / 1000);
        break;
    case FRACTION:
        if (!number_in(text, 0, 1, static_cast<double *>(option.value)))
            return wrong((name + " takes a fraction from 0 to 1, not").c_str(), text);
        break;
    case SECONDS:
        // number_in includes its lower bound, so 0 is refused separately.
        if (!number_in(text, 0, MAX_SECONDS, &number) || number <= 0)
            return wrong((name + " takes seconds, above 0 and at most 86400, not").c_str(), text);
        *static_cast<double *>(option.value) = number;
        break;
    case OUTAGE:
        // Checked before the parse, which writes into the next free slot; the count grows only
        // after a parse that succeeded.
        if (impairment->outage_count == MAX_OUTAGES)
            return wrong("at most 16 outages can be scheduled; one too many:", text);
        if (!read_outage(text, &impairment->outages[impairment->outage_count]))
            return wrong("--outage takes START_SECONDS:LENGTH_SECONDS, not", text);
        impairment->outage_count++;
        break;
    case SEED:
        if (!read_seed(text, static_cast<uint64_t *>(option.value)))
            return wrong("--seed takes a whole number, not", text);
        break;
    }
    return OPTIONS_RUN;
}

OptionsRead read_relay_options(int argc, char **argv, RelayOptions *options)
{
    *options = RelayOptions{};
    RelaySettings *relay = &options->relay;
    Impairment *impairment = &relay->impairment;
    // The fields set here are those whose default is not zero; the rest keep the zeros from above.
    impairment->seed = 1;
    impairment->reorder_hold_us = microseconds(DEFAULT_REORDER_HOLD_MS / 1000);
    options->on_demand_outage_seconds = DEFAULT_ON_DEMAND_OUTAGE_SECONDS;
    // Built on each call because the entries point into the caller's options. The pointer for
    // --outage goes unused: read_value finds the slot through the impairment.
    const ValueOption value_options[] = {
        {"--listen", ADDRESS, &relay->listen},
        {"--to", ADDRESS, &relay->target},
        {"--seconds", SECONDS, &options->seconds},
        {"--round-trip", MILLISECONDS, &impairment->round_trip_us},
        {"--jitter", MILLISECONDS, &impairment->jitter_us},
        {"--loss", FRACTION, &impairment->loss},
        {"--duplicate", FRACTION, &impairment->duplicate},
        {"--reorder", FRACTION, &impairment->reorder},
        {"--reorder-hold", MILLISECONDS, &impairment->reorder_hold_us},
        {"--outage", OUTAGE, impairment->outages},
        {"--on-demand-outage", SECONDS, &options->on_demand_outage_seconds},
        {"--seed", SEED, &impairment->seed},
    };
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        // Acts when it is reached, so a wrong option before it is still reported, and the required
        // options are not asked for.
        if (strcmp(argument, "--help") == 0) {
            fputs(USAGE, stdout);
            return OPTIONS_DONE;
        }
        const ValueOption *option = NULL;
        for (const ValueOption &candidate : value_options)
            if (is_option(argument, candidate.name))
                option = &candidate;
        if (!option)
            return wrong(argument[0] == '-' ? "unrecognised option" : "unexpected argument",
                         argument);
        const char *value = value_of(option->name, argc, argv, &i);
        if (!value)
            return wrong("this option needs a value:", option->name);
        if (read_value(*option, value, impairment) == OPTIONS_WRONG)
            return OPTIONS_WRONG;
    }
    // A parsed address has a length above 0, so 0 means the option was not given. Seconds work the
    // same way below, since read_value refuses 0.
    if (relay->listen.length == 0)
        return wrong("the address to listen on is needed:", "--listen ADDRESS:PORT");
    if (relay->target.length == 0)
        return wrong("the target is needed:", "--to ADDRESS:PORT");
    if (options->seconds <= 0)
        return wrong("how long to run is needed:", "--seconds N");
    return OPTIONS_RUN;
}
