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
    // The key of the run before, let go when a picture showed that run
    // done. Until the game sees the key up it may take steps on it: no more
    // than the animation, on a clock of the same pace, has frames since
    // then, give or take the two clocks' phases.
    bool after_run = false;
    Direction before = RIGHT;
    int frames_since_let_go = 0;
    Cell seen{};
    int frame = 0;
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

// Sets the run to follow the planner's way from where the player stands,
// on the key already held when the way goes on in its direction.
void plan_next(GameSession &session, Run &run, const Scene &scene, Cell at)
{
    std::vector<Cell> way = (*run.plan)(scene, at);
    Direction next = way.empty() ? run.direction : direction_of(at, way[0]);
    if (run.active && (way.empty() || next != run.direction)) {
        session.let_go(run.player->keys[run.direction]);
        run.after_run = true;
        run.before = run.direction;
        run.frames_since_let_go = 0;
    }
    bool held = run.active && !way.empty() && next == run.direction;
    run.active = !way.empty();
    run.finished = way.empty();
    if (way.empty())
        return;
    run.start = at;
    run.direction = next;
    run.length = 0;
    Cell c = at;
    while (run.length < int(way.size()) && way[run.length] == step(c, run.direction))
        c = way[run.length++];
    run.progress = 0;
    run.last_progress = Clock::now();
    if (!held)
        session.hold(run.player->keys[run.direction]);
    run.history += " " + std::string(facing_name(facing_of(run.direction))) + " " +
                   std::to_string(run.length) + " from " + cell_text(at) + ";";
    if (run.history.size() > 200)
        run.history.erase(0, run.history.find(';', run.history.size() - 200) + 1);
}

// Whether late steps on the key let go before, then steps on the held one,
// bring the player from the run's start to at.
bool late_steps_explain(const Run &run, Cell at)
{
    if (!run.after_run)
        return false;
    Cell late = run.start;
    for (int steps = 1; steps <= run.frames_since_let_go + 2; steps++) {
        late = step(late, run.before);
        if (cells_along(late, run.direction, at) >= 0)
            return true;
    }
    return false;
}

void follow(GameSession &session, Run &run, const Scene &scene)
{
    Cell at = run.seen;
    if (run.active) {
        int along = cells_along(run.start, run.direction, at);
        if (along < 0 && late_steps_explain(run, at)) {
            // Start again from where the player got to.
            plan_next(session, run, scene, at);
            return;
        }
        if (along < 0)
            session.fail(scene, std::string("the ") + run.player->name + " on its way " +
                                    facing_name(facing_of(run.direction)) + " from " +
                                    cell_text(run.start) + ", never off it (its latest runs:" +
                                    run.history + ")");
        // Once it moves on the held key, the one let go is up for the game.
        if (along > 0)
            run.after_run = false;
        if (along > run.progress) {
            run.progress = along;
            run.last_progress = Clock::now();
        }
        if (run.progress < run.length &&
            Clock::now() - run.last_progress > std::chrono::duration<double>(SHOW_SECONDS))
            session.fail(scene, std::string("the ") + run.player->name + " to walk " +
                                    facing_name(facing_of(run.direction)) + " from " +
                                    cell_text(run.start) + " to " +
                                    std::to_string(run.length) + " cells along");
        if (run.progress < run.length)
            return;
    }
    plan_next(session, run, scene, at);
}

// Where the player stands; a player not drawn is under the other one, whose
// sprite lies on top, if the other stands where it was last seen. Counts
// the animation's frames for the late steps.
bool locate(Run &run, const Scene &scene, const PlayerSeen &other)
{
    const PlayerSeen &seen = scene.*(run.player->seen);
    const PlayerSeen &shown = seen.found ? seen : other;
    if (!shown.found || (!seen.found && !(Cell{other.row, other.column} == run.seen)))
        return false;
    run.seen = Cell{shown.row, shown.column};
    run.frames_since_let_go += (shown.frame - run.frame + FRAMES) % FRAMES;
    run.frame = shown.frame;
    return true;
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
    runs[0].frame = runs[1].frame = scene.right.frame;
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
