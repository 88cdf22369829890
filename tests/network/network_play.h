// What the tests of network play share: the games started on machines of
// their own (machine.h), the relay between them, and the pictures of both
// screens read in turn.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "child_program.h"
#include "machine.h"
#include "notice.h"
#include "session.h"

// Generous limits: they end a test that would otherwise hang, and judge
// nothing about speed. A game of two computers over the network takes
// about twenty seconds; the wait for it ends only when no coin is taken
// for this long.
constexpr double PLAY_SECONDS = 60;
// A program that does its work in a moment, such as a game refused at
// once.
constexpr double QUICK_SECONDS = 30;

// Seconds on the test's steady clock, as Scene::taken counts them.
double seconds_now();

// Whether the text has the piece in it.
bool has(const std::string &text, const std::string &piece);

// A UDP port on 127.0.0.1 that nothing holds now.
int free_udp_port();

// The game with these options on the machine, the computer at its side so
// that no keys are needed; silent unless told.
GameStart network_game(const Machine &machine, const std::vector<std::string> &options,
                       GameSound sound = SOUND_NONE);

// The host's game: --host on the port, asking no router (the test
// machine's own network is none of the test's), the computer at the right side, at
// its hard level, which stands and hesitates least of the levels, so that
// a whole game takes least time.
GameStart hosting(const Machine &machine, int port, GameSound sound = SOUND_NONE,
                  const std::string &level = "hard");
// A game joining 127.0.0.1:port, the computer at the left side, hard too.
GameStart joining(const Machine &machine, int port, GameSound sound = SOUND_NONE,
                  const std::string &level = "hard");

// A link of 100 ms there and back, give or take 20, nothing lost: for
// what a loss could blur.
extern const std::vector<std::string> SLOW_LINK;

// The impairing relay (tools/relay) in front of the host's port, with the
// relay's options for what it does to the packets; a game joins its front
// port (front_port) in place of the host's.
class RelayProgram {
public:
    RelayProgram(int host_port, const std::vector<std::string> &impairment);
    int front_port() const { return front_port_; }
    // An outage of the relay's --on-demand-outage seconds, from now.
    void start_outage();
    // Ends it and reads its counters (tools/relay/README.md), name by name.
    std::map<std::string, long> stop();

private:
    std::unique_ptr<ChildProgram> program_;
    int front_port_ = -1;
};

// Both games, read in turn: the host's screen and the joiner's.
struct TwoScreens {
    GameSession *host;
    GameSession *joiner;
};

// Two games on machines of their own, the computer at each side, the
// joiner reaching the host through the relay with the given impairment;
// each game's sound goes to its own machine's server, or nowhere.
struct GamesOverRelay {
    explicit GamesOverRelay(const std::vector<std::string> &impairment,
                            GameSound sound = SOUND_NONE, const std::string &level = "hard");
    TwoScreens screens() { return {&host, &joiner}; }

    Machine host_machine, join_machine;
    int port;
    GameSession host;
    RelayProgram relay;
    GameSession joiner;
};

// The score a scene shows in all: -1 when a score cannot be read.
int coins_taken(const Scene &scene);

// Whether a scene shows the game under way on its own: both scores read,
// both players found or standing together, and no notice over the board.
bool playing_freely(const Scene &scene);

// The pictures of one board on both screens, cell by cell: every scene read
// is kept by its scores, and each time both screens have shown the same
// scores, every cell of the two must agree.
struct BoardComparison {
    std::map<std::string, std::string> boards[2];  // by the step's mark, the cells as text
    int steps_compared = 0;
    std::vector<std::string> disagreements;         // what differed, for the failure message
};
// Takes a scene of one screen (0 the host's, 1 the joiner's) into the
// comparison; scenes with cells that cannot be read (a notice over them)
// are left out.
void compare_boards(BoardComparison *comparison, int screen, const Scene &scene);

// What each screen showed of the other player and the scores, from one
// picture read to the next: a cell further from the one before than
// walking takes it in the time between (a step a tenth of a second) is a
// jump, of the cells beyond; a score lower than the one before, in one
// game, is taken back. A screen's pictures are left out while `quiet`.
struct PicturesWatched {
    long pairs[2] = {};
    long jumps[2][6] = {};          // by the cells beyond walking, 5 and more last
    long scores_down[2] = {};
    std::vector<std::string> what[2];   // each jump and score taken back, said
    double quiet_until = 0;          // on the test's steady clock
    Scene last[2];
    bool seen[2] = {};
};
void watch_pictures(PicturesWatched *watched, int screen, const Scene &scene);
// Jumps of at least the cells, on the screen.
long jumps_of(const PicturesWatched &watched, int screen, int cells);

// Reads both screens in turn until each has shown the end texts for
// END_SETTLE_SECONDS, comparing every pair of pictures of one step on the way
// when a comparison is given; fails the test when no coin is taken on either
// for PLAY_SECONDS. Returns the two end scenes as they settled, the host's
// first.
std::vector<Scene> play_to_the_end(const TwoScreens &screens, BoardComparison *comparison,
                                   PicturesWatched *watched = nullptr);

// Reads both screens in turn until each has shown what done holds for (each
// at least once, not both at once); fails the test with what when one did
// not within the seconds. Returns the scenes that showed it, the host's
// first.
std::vector<Scene> wait_for_both(const TwoScreens &screens,
                                 const std::function<bool(const Scene &)> &done,
                                 const std::string &what, double seconds = SHOW_SECONDS);

// Escape on the game, and how it ended.
Ending press_escape(GameSession &game);
