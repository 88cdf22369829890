#include "play.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

const Controls RIGHT_PLAYER = {"right player", RIGHT_PLAYER_KEYS, {10, 19}, &Scene::right};
const Controls LEFT_PLAYER = {"left player", LEFT_PLAYER_KEYS, {0, 9}, &Scene::left};

Planner take_all_pickups(const Controls &player)
{
    Area area = player.area;
    return [area](const Scene &scene, Cell at) {
        return way_to_nearest_pickup(scene.tiles, at, area);
    };
}

Planner go_to(Cell target)
{
    return [target](const Scene &scene, Cell at) { return way_to(scene.tiles, at, target); };
}

Planner stay()
{
    return [](const Scene &, Cell) { return std::vector<Cell>{}; };
}

namespace {

using Clock = std::chrono::steady_clock;

// A walk that brings no player nearer its goal for this long has lost its
// way; a game that moves at all gets somewhere far sooner.
constexpr double PROGRESS_SECONDS = 60;

// A careful walker lets go of a held key this many cells before the end of
// its run and taps its way on from there.
constexpr int CAREFUL_LEAD = 2;
// How long a tap holds its key, a little longer after each tap that the
// game did not see: always less than the 0.1 s between two steps of the
// game's clock, so that a tap gives one step or none, never two.
constexpr int TAP_MILLISECONDS[] = {40, 60, 80};

// One player on its way. Every picture it steers by the way from where the
// player stands, so a player that the game took a step further than wanted
// (the key let go a moment too late) simply finds its way on from there.
// While the machine is quick it holds the key of the way's first step. Once
// it has seen a late step it walks as a careful person would when the game
// answers slowly: it lets go before the end of a run, waits until the player
// stands still, and taps the last cells.
struct Walker {
    const Controls *player = nullptr;
    const Planner *plan = nullptr;
    Cell seen{};           // where the latest picture showed it
    int frame = 0;         // the animation frame of that picture
    int held = -1;         // the Direction whose key is down; -1 for none
    bool finished = false; // its planner has nothing more for it
    bool careful = false;
    // The key let go last and where the player stood then: a step that way
    // after it is a late one.
    int let_go_direction = -1;
    Cell let_go_at{};
    int still_frames = 0;  // frames it has stood on `seen` with no key held
    int missed_taps = 0;   // taps in a row that did not move it
    bool tapped = false;   // a tap is out and its answer not yet seen
    std::string history;   // the latest keys, for failure messages
};

void note(Walker &walker, const std::string &what, int direction)
{
    walker.history += " " + what + " " + facing_name(facing_of(Direction(direction))) +
                      " at " + cell_text(walker.seen) + ";";
    if (walker.history.size() > 240)
        walker.history.erase(0, walker.history.find(';', walker.history.size() - 240) + 1);
}

void hold(GameSession &session, Walker &walker, int direction)
{
    session.hold(walker.player->keys[direction].keysym);
    walker.held = direction;
    note(walker, "hold", direction);
}

void let_go(GameSession &session, Walker &walker)
{
    if (walker.held < 0)
        return;
    session.let_go(walker.player->keys[walker.held].keysym);
    walker.let_go_direction = walker.held;
    walker.let_go_at = walker.seen;
    walker.held = -1;
}

void tap(GameSession &session, Walker &walker, int direction)
{
    Key key = walker.player->keys[direction].keysym;
    int index = std::min(walker.missed_taps, int(std::size(TAP_MILLISECONDS)) - 1);
    session.hold(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(TAP_MILLISECONDS[index]));
    session.let_go(key);
    walker.tapped = true;
    walker.still_frames = 0;
    note(walker, "tap", direction);
}

// How many cells the way goes on straight from its start.
int straight_cells(const std::vector<Cell> &way, Cell from)
{
    Direction direction = direction_of(from, way[0]);
    int cells = 0;
    for (Cell c = from; cells < int(way.size()) && way[cells] == step(c, direction);)
        c = way[cells++];
    return cells;
}

// Presses and lets go of the player's keys for the way from where it
// stands. Returns the length of that way.
size_t steer(GameSession &session, Walker &walker, const Scene &scene)
{
    std::vector<Cell> way = (*walker.plan)(scene, walker.seen);
    walker.finished = way.empty();
    if (way.empty()) {
        let_go(session, walker);
        return 0;
    }
    int wanted = int(direction_of(walker.seen, way[0]));
    int run = straight_cells(way, walker.seen);
    if (!walker.careful) {
        if (walker.held != wanted) {
            let_go(session, walker);
            hold(session, walker, wanted);
        }
        return way.size();
    }
    if (walker.held >= 0) {
        if (walker.held != wanted || run <= CAREFUL_LEAD)
            let_go(session, walker);
        return way.size();
    }
    // Only from a standstill: a late step after a let-go, or the step of the
    // last tap, would come on top of the next one.
    if (walker.still_frames < 2)
        return way.size();
    if (walker.tapped)
        walker.missed_taps++;
    walker.tapped = false;
    if (run > CAREFUL_LEAD)
        hold(session, walker, wanted);
    else
        tap(session, walker, wanted);
    return way.size();
}

// How many cells along the line from `from` in `direction` the cell lies;
// -1 when it is not on that line within the board.
int cells_along(Cell from, Direction direction, Cell cell)
{
    Cell c = from;
    for (int along = 0; along <= BOARD_COLS; along++) {
        if (c == cell)
            return along;
        c = step(c, direction);
    }
    return -1;
}

// Where the player stands; a player not drawn is under the other one, whose
// sprite lies on top, if the other stands where it was last seen. Counts
// the frames it has stood still, and notes a late step.
bool locate(Walker &walker, const Scene &scene, const PlayerSeen &other)
{
    const PlayerSeen &seen = scene.*(walker.player->seen);
    const PlayerSeen &shown = seen.found ? seen : other;
    if (!shown.found || (!seen.found && !(Cell{other.row, other.column} == walker.seen)))
        return false;
    Cell now{shown.row, shown.column};
    int frames = (shown.frame - walker.frame + ANIMATION_FRAMES) % ANIMATION_FRAMES;
    if (now == walker.seen) {
        walker.still_frames = walker.held < 0 ? walker.still_frames + frames : 0;
    } else {
        walker.still_frames = 0;
        walker.missed_taps = 0;
        walker.tapped = false;
        if (walker.let_go_direction >= 0 &&
            cells_along(walker.let_go_at, Direction(walker.let_go_direction), now) > 0)
            walker.careful = true;
        walker.let_go_direction = -1;
    }
    walker.seen = now;
    walker.frame = shown.frame;
    return true;
}

}  // namespace

Scene walk(GameSession &session, const Planner &right, const Planner &left,
           const std::function<void(const Scene &)> &check)
{
    Walker walkers[2];
    walkers[0].player = &RIGHT_PLAYER;
    walkers[0].plan = &right;
    walkers[1].player = &LEFT_PLAYER;
    walkers[1].plan = &left;
    Scene scene = session.wait_for([](const Scene &s) { return s.right.found && s.left.found; },
                                   "both players on the board");
    walkers[0].seen = Cell{scene.right.row, scene.right.column};
    walkers[1].seen = Cell{scene.left.row, scene.left.column};
    walkers[0].frame = walkers[1].frame = scene.right.frame;
    // Progress: the pickups left plus both ways' lengths, which every step
    // of a walk as planned makes smaller.
    size_t best = SIZE_MAX;
    Clock::time_point last_progress = Clock::now();
    for (;;) {
        scene = session.wait_for(
            [&](const Scene &s) {
                return locate(walkers[0], s, s.left) && locate(walkers[1], s, s.right);
            },
            "both players on the board");
        check(scene);
        size_t left_to_do = size_t(scene.pickups_shown());
        for (Walker &walker : walkers)
            left_to_do += steer(session, walker, scene);
        if (left_to_do < best) {
            best = left_to_do;
            last_progress = Clock::now();
        }
        if (Clock::now() - last_progress > std::chrono::duration<double>(PROGRESS_SECONDS))
            session.fail(scene, "the players to get on with their walks (right player:" +
                                    walkers[0].history + " left player:" + walkers[1].history +
                                    ")");
        // Done once neither has anywhere to go and, with its key let go, has
        // stood still for two steps of the game's clock: a late step after
        // the let-go would have shown by then.
        bool done = true;
        for (const Walker &walker : walkers)
            done = done && walker.finished && walker.held < 0 && walker.still_frames >= 2;
        if (done)
            return scene;
    }
}
