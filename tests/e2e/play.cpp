#include "play.h"

#include <chrono>
#include <cstdlib>
#include <string>

const Controls RIGHT_PLAYER = {"right player", {XK_Right, XK_Left, XK_Down, XK_Up}, {10, 19},
                               &Scene::right};
const Controls LEFT_PLAYER = {"left player", {XK_d, XK_a, XK_s, XK_w}, {0, 9}, &Scene::left};

Planner take_all_pickups(const Controls &player)
{
    Area area = player.area;
    return [area](const Scene &scene, Cell at) {
        return way_to_nearest_pickup(scene.tiles, at, area);
    };
}

Planner go_to(const Controls &player, Cell target)
{
    Area area = player.area;
    return [area, target](const Scene &scene, Cell at) {
        return way_to(scene.tiles, at, target, area);
    };
}

Planner stay()
{
    return [](const Scene &, Cell) { return std::vector<Cell>{}; };
}

namespace {

using Clock = std::chrono::steady_clock;

// One player's straight run: a key held from start until the player is
// length cells along.
struct Run {
    const Controls *player = nullptr;
    const Planner *plan = nullptr;
    bool active = false;
    bool finished = false;
    Cell start{};
    Direction direction = RIGHT;
    int length = 0;
    int progress = 0;
    Clock::time_point last_progress;
    // The key of the run before, let go when the picture showed it done;
    // the game may still take one step on it before it sees the key up.
    bool after_run = false;
    Direction before = RIGHT;
    Cell seen{};
    std::string history;  // the latest runs, for failure messages
};

std::string cell_text(Cell c)
{
    return "(" + std::to_string(c.row) + ", " + std::to_string(c.column) + ")";
}

// How many cells along the line from `from` in `direction` the cell lies;
// -1 when it is not on that line within the board.
int cells_along(Cell from, Direction direction, Cell cell)
{
    Cell c = from;
    for (int along = 0; along <= COLS; along++) {
        if (c == cell)
            return along;
        c = step(c, direction);
    }
    return -1;
}

void plan_next(GameSession &session, Run &run, const Scene &scene, Cell at)
{
    std::vector<Cell> way = (*run.plan)(scene, at);
    if (way.empty()) {
        run.finished = true;
        return;
    }
    run.finished = false;
    run.start = at;
    run.direction = direction_of(at, way[0]);
    run.length = 0;
    Cell c = at;
    while (run.length < int(way.size()) && way[run.length] == step(c, run.direction))
        c = way[run.length++];
    run.progress = 0;
    run.last_progress = Clock::now();
    run.active = true;
    session.hold(run.player->keys[run.direction]);
    run.history += " " + std::string(facing_name(facing_of(run.direction))) + " " +
                   std::to_string(run.length) + " from " + cell_text(at) + ";";
    if (run.history.size() > 200)
        run.history.erase(0, run.history.find(';', run.history.size() - 200) + 1);
}

void follow(GameSession &session, Run &run, const Scene &scene)
{
    Cell at = run.seen;
    if (run.active) {
        int along = cells_along(run.start, run.direction, at);
        if (along < 0 && run.after_run) {
            // One more step on the key let go just before, then perhaps some
            // on this one: start this run again from where the player is.
            Cell late = step(run.start, run.before);
            if (cells_along(late, run.direction, at) >= 0) {
                session.let_go(run.player->keys[run.direction]);
                run.active = false;
                run.before = run.direction;  // which may take its own late step
                plan_next(session, run, scene, at);
                return;
            }
        }
        if (along < 0)
            session.fail(scene, std::string("the ") + run.player->name + " on its way " +
                                    facing_name(facing_of(run.direction)) + " from " +
                                    cell_text(run.start) + ", never off it (its latest runs:" +
                                    run.history + ")");
        if (along > 0)
            run.after_run = false;
        if (along > run.progress) {
            run.progress = along;
            run.last_progress = Clock::now();
        }
        if (run.progress >= run.length) {
            session.let_go(run.player->keys[run.direction]);
            run.active = false;
            run.after_run = true;
            run.before = run.direction;
        } else if (Clock::now() - run.last_progress > std::chrono::duration<double>(SHOW_SECONDS)) {
            session.fail(scene, std::string("the ") + run.player->name + " to walk " +
                                    facing_name(facing_of(run.direction)) + " from " +
                                    cell_text(run.start) + " to " +
                                    std::to_string(run.length) + " cells along");
        }
    }
    if (!run.active)
        plan_next(session, run, scene, at);
}

// Where the player stands; a player not drawn is under the other one, whose
// sprite lies on top, if the other stands where it was last seen.
bool locate(Run &run, const Scene &scene, const PlayerSeen &other)
{
    const PlayerSeen &seen = scene.*(run.player->seen);
    if (seen.found) {
        run.seen = Cell{seen.row, seen.column};
        return true;
    }
    return other.found && Cell{other.row, other.column} == run.seen;
}

}  // namespace

Scene walk(GameSession &session, const Planner &right, const Planner &left,
           const std::function<void(const Scene &)> &check)
{
    Run runs[2];
    runs[0].player = &RIGHT_PLAYER;
    runs[0].plan = &right;
    runs[1].player = &LEFT_PLAYER;
    runs[1].plan = &left;
    Scene scene = session.wait_for([](const Scene &s) { return s.right.found && s.left.found; },
                                   "both players on the board");
    runs[0].seen = Cell{scene.right.row, scene.right.column};
    runs[1].seen = Cell{scene.left.row, scene.left.column};
    for (;;) {
        scene = session.wait_for(
            [&](const Scene &s) { return locate(runs[0], s, s.left) && locate(runs[1], s, s.right); },
            "both players on the board");
        check(scene);
        for (Run &run : runs)
            follow(session, run, scene);
        if (runs[0].finished && runs[1].finished)
            return scene;
    }
}
