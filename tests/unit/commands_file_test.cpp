// The file of a game's commands, written when two games over the network
// differ: it reads back as written, and played again it gives the same
// games, or names the first step whose checksum is not the one written;
// and tools/replay, which says so by its exit code.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "computer/computer.h"
#include "network/commands_file.h"

namespace fs = std::filesystem;

namespace {

// A step of the game on what each side asked, as a machine logs it.
LoggedStep logged_step(GameState *game, const SeatCommand asked[SIDES], Happened *happened)
{
    LoggedStep step = {};
    Commands commands = {};
    for (int side = 0; side < SIDES; side++) {
        step.asked[side] = asked[side];
        commands.moves[side] = asked[side].moves;
        commands.restart |= asked[side].restart;
    }
    *happened = step_game(game, &commands);
    step.checksum = game_checksum(game);
    return step;
}

// Steps of random commands and the checksums of the games they give.
std::vector<LoggedStep> some_steps(int count)
{
    std::mt19937 random(17);
    std::vector<LoggedStep> steps;
    GameState game;
    reset_game(&game);
    for (int i = 0; i < count; i++) {
        SeatCommand asked[SIDES];
        for (SeatCommand &command : asked)
            command = SeatCommand{(unsigned)(random() % 16), random() % 40 == 0};
        Happened happened;
        steps.push_back(logged_step(&game, asked, &happened));
    }
    return steps;
}

// A whole game between two easy computers, then, a few steps after its
// end, a restart asked by one side alone, and a few steps of the next game.
std::vector<LoggedStep> a_game_restarted_by(Side restarting)
{
    auto players = std::make_unique<Computer[]>(SIDES);
    for (int side = 0; side < SIDES; side++)
        start_computer(&players[side], LEVEL_EASY, 40u + side);
    std::vector<LoggedStep> steps;
    GameState game;
    reset_game(&game);
    int ended_at = -1, new_game_at = -1;
    for (int step = 0; step < 5000 && (new_game_at < 0 || step < new_game_at + 20); step++) {
        SeatCommand asked[SIDES] = {};
        for (int side = 0; side < SIDES; side++)
            asked[side].moves = computer_moves(&players[side], &game, (Side)side);
        asked[restarting].restart = ended_at >= 0 && step >= ended_at + 5;
        Happened happened;
        steps.push_back(logged_step(&game, asked, &happened));
        ended_at = happened.game_ended ? step : ended_at;
        new_game_at = happened.new_game ? step : new_game_at;
    }
    EXPECT_GE(new_game_at, 0) << "the game never ended and began again";
    return steps;
}

class CommandsFile : public testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/dromelka-state-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(folder);
    }
    std::string folder;
    std::string why_not;  // of a file the test writes
};

TEST_F(CommandsFile, IsWrittenToTheStateFolderAndReplaysToTheSameGames)
{
    std::vector<LoggedStep> written = some_steps(500);
    std::string why;
    std::string path = write_commands_file(written, RIGHT_SIDE, 0, &why);
    ASSERT_FALSE(path.empty()) << why;
    EXPECT_EQ(path.rfind(folder + "/dromelka/", 0), 0u) << path;

    std::vector<LoggedStep> read;
    ASSERT_TRUE(read_commands_file(path, &read, &why)) << why;
    ASSERT_EQ(read.size(), written.size());
    GameState game;
    EXPECT_EQ(replay_steps(read, &game), -1);
    EXPECT_EQ(game_checksum(&game), written.back().checksum);
}

TEST_F(CommandsFile, AReplayNamesTheFirstStepWhoseChecksumDiffers)
{
    std::vector<LoggedStep> steps = some_steps(100);
    steps[61].checksum ^= 1;
    steps[80].checksum ^= 1;
    GameState game;
    EXPECT_EQ(replay_steps(steps, &game), 61);
}

// A restart asked by either side starts the next game in the replay as it
// did in the game, the file written and read back between.
TEST_F(CommandsFile, ARestartAskedByEitherSideReplays)
{
    for (Side side : {RIGHT_SIDE, LEFT_SIDE}) {
        SCOPED_TRACE(side == RIGHT_SIDE ? "the right side" : "the left side");
        std::vector<LoggedStep> written = a_game_restarted_by(side);
        std::string why;
        std::string path = write_commands_file(written, side, 0, &why);
        ASSERT_FALSE(path.empty()) << why;
        std::vector<LoggedStep> read;
        ASSERT_TRUE(read_commands_file(path, &read, &why)) << why;
        ASSERT_EQ(read.size(), written.size());
        GameState game;
        EXPECT_EQ(replay_steps(read, &game), -1);
        EXPECT_FALSE(game_over(&game)) << "the replay stands on the finished game";
    }
}

// The first line of the game's own files, to write others by hand.
std::string first_line_of(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

TEST_F(CommandsFile, AFileThatIsNotOneOrHoldsNoStepIsRefusedWithWhy)
{
    std::string header = first_line_of(write_commands_file(some_steps(1), RIGHT_SIDE, 0, &why_not));
    ASSERT_EQ(header.rfind("# dromelka", 0), 0u) << header;
    struct Refused {
        const char *what;
        bool game_header;  // the game's first lines, then the text
        const char *text;  // nullptr: no file at all
        const char *why;
    };
    const Refused cases[] = {
        {"another file", false, "1 0 2 0 0000abcd\n", "not a file"},
        {"no file", false, nullptr, "cannot read"},
        {"an empty file", false, "", "no step"},
        {"the game's first lines alone", true, "", "no step"},
        {"a step that cannot be read", true, "1 0 2\n", "step 0 cannot be read"},
    };
    for (const Refused &c : cases) {
        std::string path = folder + "/" + c.what;
        if (c.text)
            std::ofstream(path) << (c.game_header ? header + "\n# a line a step\n" : "") << c.text;
        std::vector<LoggedStep> steps;
        std::string why;
        EXPECT_FALSE(read_commands_file(path, &steps, &why)) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
}

// --- tools/replay ------------------------------------------------------------

struct Answer {
    int code = -1;
    std::string out;
};

// The replay tool on a file, what it says on stdout and stderr together.
Answer run_replay(const std::string &path)
{
    std::string said = path + ".said";
    std::string command = "'" REPLAY_TOOL "' '" + path + "' >'" + said + "' 2>&1";
    int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(said).rdbuf();
    return Answer{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// The tool's exit code says whether the file's game is this machine's:
// 0 when every step agrees, 1 at the first that does not, and 1 for a file
// it cannot replay.
TEST_F(CommandsFile, TheReplayToolSaysByItsExitCodeWhetherEveryStepAgrees)
{
    std::vector<LoggedStep> agreeing = a_game_restarted_by(RIGHT_SIDE), differing = agreeing;
    differing[77].checksum ^= 1;
    std::string header = first_line_of(write_commands_file(agreeing, RIGHT_SIDE, 0, &why_not));
    struct Replayed {
        const char *what;
        std::string path;
        int code;
        std::string says;
    };
    const Replayed cases[] = {
        {"the game as written", write_commands_file(agreeing, RIGHT_SIDE, 0, &why_not), 0,
         "every step gives the game"},
        {"a step's checksum changed", write_commands_file(differing, LEFT_SIDE, 0, &why_not), 1,
         "step 77 gives another game"},
        {"a file of no step", folder + "/no_step.commands", 1, "no step"},
    };
    std::ofstream(cases[2].path) << header << "\n";
    for (const Replayed &c : cases) {
        ASSERT_FALSE(c.path.empty()) << c.what << ": " << why_not;
        Answer answer = run_replay(c.path);
        EXPECT_EQ(answer.code, c.code) << c.what << ": " << answer.out;
        EXPECT_NE(answer.out.find(c.says), std::string::npos) << c.what << ": " << answer.out;
    }
}

}  // namespace
