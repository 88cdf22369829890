/*
 * Keeps the steps of a networked game as lines of text and plays them again. The writer puts a
 * fixed header, two comment lines and one line of five numbers a step into a file in the user's
 * state folder; the reader takes the same layout back into steps, which the replay runs on a reset
 * game, comparing checksums. Writer and reader share the header constant and the order of the
 * numbers, right side first, so a change to one needs the same change in the other.
 */
#include "network/commands_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static const char FIRST_LINE[] = "# dromelka: the commands of a game over the network";

// The folder, made if need be, as the XDG base directory rules say.
static std::string state_folder(std::string *why)
{
    std::string base;
    const char *state = getenv("XDG_STATE_HOME");
    const char *home = getenv("HOME");
    // A relative XDG_STATE_HOME counts as unset, and HOME is tried instead.
    if (state && state[0] == '/')
        base = state;
    else if (home && home[0])
        base = std::string(home) + "/.local/state";
    else {
        *why = "neither XDG_STATE_HOME nor HOME is set";
        return "";
    }
    std::string folder = base + "/dromelka";
    // Each folder on the way, as mkdir -p makes them.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        // The search starts past the root's slash, so /a/b/dromelka is made as /a, /a/b and
        // /a/b/dromelka; at the last, end is npos and substr gives the whole path.
        std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = "cannot make " + part + ": " + strerror(errno);
            return "";
        }
        if (end == std::string::npos)
            return folder;
    }
}

std::string write_commands_file(const std::vector<LoggedStep> &steps, Side own, long first_step,
                                std::string *why)
{
    std::string folder = state_folder(why);
    if (folder.empty())
        return "";
    char stamp[32];
    time_t now = time(NULL);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", localtime(&now));
    // The side in the name keeps two games apart that run on one machine and write in the same
    // second.
    std::string path = folder + "/desync-" + stamp + (own == RIGHT_SIDE ? "-host" : "-joined") +
                       ".commands";
    FILE *file = fopen(path.c_str(), "w");
    if (!file) {
        *why = "cannot write " + path + ": " + strerror(errno);
        return "";
    }
    fprintf(file, "%s, protocol %d\n", FIRST_LINE, PROTOCOL_VERSION);
    fprintf(file, "# a line a step: the right side's moves and restart, the left side's, and "
                  "the checksum of the game after the step\n");
    fprintf(file, "# from a fresh game, the first line being step %ld of the session\n", first_step);
    for (const LoggedStep &step : steps)
        fprintf(file, "%u %d %u %d %08x\n", step.asked[RIGHT_SIDE].moves,
                step.asked[RIGHT_SIDE].restart, step.asked[LEFT_SIDE].moves,
                step.asked[LEFT_SIDE].restart, step.checksum);
    // Closing writes out what stdio still buffers, so a full disk may show only here.
    if (fclose(file) != 0) {
        *why = "cannot write " + path + ": " + strerror(errno);
        return "";
    }
    return path;
}

// Steps are appended, and both the step number in an error and the test for an empty game use the
// vector's size: pass it in empty. After a failure it keeps the steps read so far.
bool read_commands_file(const std::string &path, std::vector<LoggedStep> *steps, std::string *why)
{
    FILE *file = fopen(path.c_str(), "r");
    if (!file) {
        *why = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    char line[256];
    bool first = true, ok = true;
    while (ok && fgets(line, sizeof line, file)) {
        // Only the constant's own length is compared, so the protocol number behind it is not
        // checked.
        if (first && strncmp(line, FIRST_LINE, strlen(FIRST_LINE)) != 0) {
            *why = path + " is not a file of a game's commands";
            ok = false;
        }
        first = false;
        if (line[0] == '#' || !ok)
            continue;
        unsigned moves[SIDES], checksum;
        int restart[SIDES];
        // One test covers both sides: a bit outside ALL_MOVES in either survives the OR and
        // refuses the line. A blank line fails too, as it yields no numbers.
        if (sscanf(line, "%u %d %u %d %x", &moves[RIGHT_SIDE], &restart[RIGHT_SIDE],
                   &moves[LEFT_SIDE], &restart[LEFT_SIDE], &checksum) != 5 ||
            (moves[RIGHT_SIDE] | moves[LEFT_SIDE]) & ~ALL_MOVES) {
            *why = path + ": step " + std::to_string(steps->size()) + " cannot be read";
            ok = false;
            continue;
        }
        LoggedStep step;
        for (int side = 0; side < SIDES; side++)
            step.asked[side] = SeatCommand{moves[side], restart[side] != 0};
        step.checksum = checksum;
        steps->push_back(step);
    }
    fclose(file);
    // The game's first lines alone are no game: there is nothing to replay.
    if (ok && steps->empty()) {
        *why = path + " holds no step of a game";
        ok = false;
    }
    return ok;
}

long replay_steps(const std::vector<LoggedStep> &steps, GameState *game)
{
    reset_game(game);
    long first_wrong = -1;
    for (size_t i = 0; i < steps.size(); i++) {
        Commands commands = {};
        for (int side = 0; side < SIDES; side++) {
            commands.moves[side] = steps[i].asked[side].moves;
            commands.restart |= steps[i].asked[side].restart;
        }
        step_game(game, &commands);
        // The checksum was logged after its step, so the step is played first. With differences at
        // 3 and 4 the answer stays 3, yet the loop plays on so that the game ends after the last
        // step.
        if (first_wrong < 0 && game_checksum(game) != steps[i].checksum)
            first_wrong = (long)i;
    }
    return first_wrong;
}
