#include "network_play.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "wait.h"

namespace {

// Between two rounds of reading both screens: room for the games and the
// X servers to draw on a small machine.
constexpr double READ_PAUSE_SECONDS = 0.005;

// The longest a whole game may take, however it goes: only a bound.
constexpr double GAME_BOUND_SECONDS = 600;

// How long a screen shows the end texts before its end counts. A game shows
// its steps on a guess of the other machine's command until the command
// comes, and a wrong guess can end the game for a moment (the other player
// had taken the last coin a step earlier, say) with other scores. A round
// trip and a resend or two put it right, well within this; a real end
// stands until Space.
constexpr double END_SETTLE_SECONDS = 2;

// The relay outlives any test; a test ends it when it is done.
const char *RELAY_SECONDS = "900";

// The cells as text, row after row, coins under the players too; empty
// when one cannot be read. Over the network a picture shows a coin as
// taken only once its taking is sure, and its scores count exactly those
// coins, each player's in the order taken.
std::string cells_of(const Scene &scene)
{
    std::string cells;
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLS; column++) {
            int tile = scene.tiles[row][column];
            if (tile < 0)
                return "";
            cells += char('0' + tile);
        }
    return cells;
}

// What tells one state of the board from another on the screen: the
// scores. Both games taking the same coins in the same order, two pictures
// with the same scores show the same coins on every cell.
std::string step_mark(const Scene &scene, const std::string &)
{
    return scene.left_score + "|" + scene.right_score;
}

// Every cell that differs, as "(row, column) host/joiner"; empty when none.
std::string differences(const std::string &host, const std::string &joiner)
{
    std::ostringstream out;
    for (size_t i = 0; i < host.size(); i++)
        if (host[i] != joiner[i])
            out << " (" << i / BOARD_COLS << ", " << i % BOARD_COLS << ") " << host[i] << "/"
                << joiner[i];
    return out.str();
}

}  // namespace

double seconds_now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool has(const std::string &text, const std::string &piece)
{
    return text.find(piece) != std::string::npos;
}

int free_udp_port()
{
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (sock < 0 || bind(sock, (sockaddr *)&address, sizeof address) != 0 ||
        getsockname(sock, (sockaddr *)&address, &size) != 0)
        throw std::runtime_error("no free UDP port on 127.0.0.1");
    close(sock);
    return ntohs(address.sin_port);
}

GameStart network_game(const Machine &machine, const std::vector<std::string> &options,
                       GameSound sound)
{
    GameStart start;
    start.command = {DROMELKA_BINARY};
    start.command.insert(start.command.end(), options.begin(), options.end());
    start.machine = &machine;
    start.sound = sound;
    return start;
}

GameStart hosting(const Machine &machine, int port, GameSound sound, const std::string &level)
{
    return network_game(machine,
                        {"--host", "--port", std::to_string(port), "--no-port-mapping",
                         "--computer", "right", "--level", level},
                        sound);
}

GameStart joining(const Machine &machine, int port, GameSound sound, const std::string &level)
{
    return network_game(machine,
                        {"--join", "127.0.0.1:" + std::to_string(port), "--computer", "left",
                         "--level", level},
                        sound);
}

const std::vector<std::string> SLOW_LINK = {"--round-trip", "100", "--jitter", "20"};

RelayProgram::RelayProgram(int host_port, const std::vector<std::string> &impairment)
{
    std::vector<std::string> command = {RELAY_PROGRAM, "--listen", "127.0.0.1:0", "--to",
                                        "127.0.0.1:" + std::to_string(host_port), "--seconds",
                                        RELAY_SECONDS};
    command.insert(command.end(), impairment.begin(), impairment.end());
    program_ = std::make_unique<ChildProgram>(command);
    std::string listening = program_->wait_for_line("listening ", QUICK_SECONDS);
    size_t colon = listening.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("the relay did not say where it listens; it said: " +
                                 program_->errors());
    front_port_ = std::stoi(listening.substr(colon + 1));
}

void RelayProgram::start_outage()
{
    program_->send_signal(SIGUSR1);
}

std::map<std::string, long> RelayProgram::stop()
{
    program_->send_signal(SIGTERM);
    program_->wait_for_end(QUICK_SECONDS);
    std::map<std::string, long> counters;
    for (const std::string &line : program_->lines()) {
        std::istringstream words(line);
        std::string name;
        long value;
        if (words >> name >> value)
            counters[name] = value;
    }
    return counters;
}

GamesOverRelay::GamesOverRelay(const std::vector<std::string> &impairment, GameSound sound,
                               const std::string &level)
    : host_machine(sound),
      join_machine(sound),
      port(free_udp_port()),
      host(hosting(host_machine, port, sound, level)),
      relay(port, impairment),
      joiner(joining(join_machine, relay.front_port(), sound, level))
{
}

int coins_taken(const Scene &scene)
{
    int left = score_read(scene.left_score), right = score_read(scene.right_score);
    return left < 0 || right < 0 ? -1 : left + right;
}

bool playing_freely(const Scene &scene)
{
    return coins_taken(scene) >= 0 && (scene.right.found || scene.left.found) &&
           !any_notice_shown(scene);
}

void compare_boards(BoardComparison *comparison, int screen, const Scene &scene)
{
    std::string cells = cells_of(scene);
    if (cells.empty() || coins_taken(scene) < 0)
        return;
    std::string mark = step_mark(scene, cells);
    auto &mine = comparison->boards[screen];
    if (mine.count(mark))
        return;
    mine[mark] = cells;
    auto theirs = comparison->boards[1 - screen].find(mark);
    if (theirs == comparison->boards[1 - screen].end())
        return;
    comparison->steps_compared++;
    const std::string &host = screen == 0 ? cells : theirs->second;
    const std::string &joiner = screen == 0 ? theirs->second : cells;
    std::string difference = differences(host, joiner);
    if (!difference.empty())
        comparison->disagreements.push_back("at the step showing " + mark +
                                            ", the cells' tiles on the host/joiner:" + difference);
}

// A new game between two pictures: a board of coins again where there
// were few, or both scores back to nothing.
static bool new_game_between(const Scene &before, const Scene &after)
{
    return after.pickups_shown() > before.pickups_shown() + 5 ||
           (score_read(after.left_score) == 0 && score_read(after.right_score) == 0);
}

static int cells_between(const PlayerSeen &a, const PlayerSeen &b)
{
    return abs(a.row - b.row) + abs(a.column - b.column);
}

void watch_pictures(PicturesWatched *watched, int screen, const Scene &scene)
{
    Scene &last = watched->last[screen];
    bool seen = watched->seen[screen];
    watched->last[screen] = scene;
    watched->seen[screen] = true;
    if (!seen || scene.taken < watched->quiet_until || pause_shown(scene) || pause_shown(last) ||
        new_game_between(last, scene))
        return;
    // The other machine's player on this screen: the joiner's on the host's.
    const PlayerSeen &was = screen == 0 ? last.left : last.right;
    const PlayerSeen &is = screen == 0 ? scene.left : scene.right;
    const std::string name = screen == 0 ? "the host's screen" : "the joiner's screen";
    if (was.found && is.found) {
        watched->pairs[screen]++;
        int walked = 1 + (int)((scene.taken - last.taken) / 0.1);
        int beyond = cells_between(was, is) - walked;
        if (beyond > 0) {
            watched->jumps[screen][std::min(beyond + 1, 5)]++;
            watched->what[screen].push_back(name + ": " + describe(was) + " to " + describe(is) +
                                            " in " + std::to_string(scene.taken - last.taken) + " s");
        }
    }
    for (const std::string *scores : {&scene.left_score, &scene.right_score}) {
        const std::string &before = scores == &scene.left_score ? last.left_score : last.right_score;
        if (score_read(*scores) >= 0 && score_read(before) > score_read(*scores)) {
            watched->scores_down[screen]++;
            watched->what[screen].push_back(name + ": a score from " + before + " to " + *scores);
        }
    }
}

long jumps_of(const PicturesWatched &watched, int screen, int cells)
{
    long count = 0;
    for (int i = cells; i < 6; i++)
        count += watched.jumps[screen][i];
    return count;
}

std::vector<Scene> play_to_the_end(const TwoScreens &screens, BoardComparison *comparison,
                                   PicturesWatched *watched)
{
    GameSession *games[2] = {screens.host, screens.joiner};
    std::vector<Scene> last(2);
    double end_since[2] = {-1, -1};  // when each screen began to show the end, or -1
    int most_taken = -1;
    double progress_at = seconds_now();
    const double bound = progress_at + GAME_BOUND_SECONDS;
    auto settled = [&](int screen) {
        return end_since[screen] >= 0 && seconds_now() - end_since[screen] >= END_SETTLE_SECONDS;
    };
    while (!(settled(0) && settled(1))) {
        // Both pictures at once, each from its own X server, and only then
        // read: so that the two often show one step. Taken one after the
        // other, on a slow machine (the sanitizer build) they would fall a
        // step apart every time. (The windows are never in full screen
        // here, so no fit to read them through.)
        Picture pictures[2];
        const double taken = seconds_now();
        std::thread joiner_picture(
            [&] { pictures[1] = capture(games[1]->window(), games[1]->x()); });
        pictures[0] = capture(games[0]->window(), games[0]->x());
        joiner_picture.join();
        for (int screen = 0; screen < 2; screen++) {
            Scene scene = read_scene(std::move(pictures[screen]));
            scene.taken = taken;
            if (comparison)
                compare_boards(comparison, screen, scene);
            if (watched)
                watch_pictures(watched, screen, scene);
            if (coins_taken(scene) > most_taken) {
                most_taken = coins_taken(scene);
                progress_at = scene.taken;
            }
            if (!scene.end_texts_shown())
                end_since[screen] = -1;
            else if (end_since[screen] < 0)
                end_since[screen] = scene.taken;
            last[screen] = std::move(scene);
        }
        double now = seconds_now();
        for (int screen = 0; screen < 2; screen++)
            if (end_since[screen] < 0 && (now > progress_at + PLAY_SECONDS || now > bound))
                games[screen]->fail(last[screen], "the game to go on to its end (no coin was "
                                                  "taken on either screen for " +
                                                      std::to_string(int(PLAY_SECONDS)) + " s)");
        std::this_thread::sleep_for(std::chrono::duration<double>(READ_PAUSE_SECONDS));
    }
    return last;
}

std::vector<Scene> wait_for_both(const TwoScreens &screens,
                                 const std::function<bool(const Scene &)> &done,
                                 const std::string &what, double seconds)
{
    GameSession *games[2] = {screens.host, screens.joiner};
    std::vector<Scene> shown(2), last(2);
    bool seen[2] = {false, false};
    const double deadline = seconds_now() + seconds;
    while (!(seen[0] && seen[1])) {
        for (int screen = 0; screen < 2; screen++) {
            if (seen[screen])
                continue;
            Scene scene = games[screen]->scene();
            if (done(scene)) {
                seen[screen] = true;
                shown[screen] = scene;
            }
            last[screen] = std::move(scene);
        }
        for (int screen = 0; screen < 2; screen++)
            if (!seen[screen] && seconds_now() > deadline)
                games[screen]->fail(last[screen], what + " on the " +
                                                      (screen == 0 ? "host's" : "joiner's") +
                                                      " screen within " +
                                                      std::to_string(int(seconds)) + " s");
        std::this_thread::sleep_for(std::chrono::duration<double>(READ_PAUSE_SECONDS));
    }
    return shown;
}

Ending press_escape(GameSession &game)
{
    game.hold(XK_Escape);
    return game.wait_for_end();
}
