// The file of a game's commands, written when two games over the network
// differ: it reads back as written, and played again it gives the same
// games, or names the first step whose checksum is not the one written.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "network/commands_file.h"

namespace fs = std::filesystem;

namespace {

// Steps of random commands and the checksums of the games they give.
std::vector<LoggedStep> some_steps(int count)
{
    std::mt19937 random(17);
    std::vector<LoggedStep> steps;
    GameState game;
    reset_game(&game);
    for (int i = 0; i < count; i++) {
        LoggedStep step = {};
        Commands commands = {};
        for (int side = 0; side < SIDES; side++) {
            step.asked[side] = SeatCommand{(unsigned)(random() % 16), random() % 40 == 0};
            commands.moves[side] = step.asked[side].moves;
            commands.restart |= step.asked[side].restart;
        }
        step_game(&game, &commands);
        step.checksum = game_checksum(&game);
        steps.push_back(step);
    }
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

TEST_F(CommandsFile, AFileThatIsNotOneIsRefusedWithWhy)
{
    std::string path = folder + "/other.txt";
    std::ofstream(path) << "1 0 2 0 0000abcd\n";
    std::vector<LoggedStep> steps;
    std::string why;
    EXPECT_FALSE(read_commands_file(path, &steps, &why));
    EXPECT_NE(why.find("not a file"), std::string::npos) << why;
    EXPECT_FALSE(read_commands_file(folder + "/missing", &steps, &why));
    EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

}  // namespace
