// The installed game started as a desktop starts it. The game is installed
// under one prefix and the tree moved elsewhere; the menu entry's Exec line
// is run with the moved bin/ on the PATH, from a folder that has no media.
// The window must appear with its title and with the window class that the
// entry's StartupWMClass names, and Escape must end the game with code 0.
// All of it in the test's own private Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_process.h"
#include "session.h"
#include "x_display.h"

namespace fs = std::filesystem;

namespace {

const fs::path WORK = LAUNCHER_WORK_DIR;
const fs::path MOVED = WORK / "moved";
const fs::path ELSEWHERE = WORK / "elsewhere";

// The keys of a group of a .desktop file: [Desktop Entry] unless told.
std::map<std::string, std::string> desktop_entry(const fs::path &file,
                                                 const std::string &wanted = "[Desktop Entry]")
{
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        size_t equals = line.find('=');
        if (group == wanted && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// The words of an Exec line. The entry's line is a plain command; quoting
// and field codes would need the full rules of the desktop entry format.
std::vector<std::string> exec_words(const std::string &exec)
{
    std::vector<std::string> words;
    std::istringstream in(exec);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The game started by the test, ended and reaped whatever the test's end.
struct Started {
    GameProcess game;
    ~Started() { discard_game(game); }
};

class Launcher : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fs::remove_all(WORK);
        fs::create_directories(ELSEWHERE);
        std::string install = "cmake --install '" DROMELKA_BUILD_DIR "' --prefix '" +
                              (WORK / "installed").string() + "' >'" +
                              (WORK / "install.log").string() + "'";
        install_status = std::system(install.c_str());
        if (install_status == 0)
            fs::rename(WORK / "installed", MOVED);
    }
    void SetUp() override
    {
        ASSERT_EQ(install_status, 0) << "cmake --install failed; see " << (WORK / "install.log");
    }
    static int install_status;
};

int Launcher::install_status = -1;

// What the launcher is for: the game alone, from a folder without media,
// cannot start.
TEST_F(Launcher, GameAloneFromFolderWithoutMediaFails)
{
    Started started{start_command({(MOVED / "libexec/dromelka/dromelka").string()},
                                  ELSEWHERE.string(), private_display_name())};
    Ending ending = wait_for_end(started.game, WINDOW_SECONDS);
    EXPECT_TRUE(ending.ended && ending.exited && ending.code == 1)
        << "the game alone in " << ELSEWHERE << " should exit 1 without its media; it "
        << ending << ", and said: " << stderr_of(started.game);
    EXPECT_NE(stderr_of(started.game).find("media/"), std::string::npos)
        << "the game should name the media file it could not find; it said: "
        << stderr_of(started.game);
}

TEST_F(Launcher, ExecLineOfMovedInstallStartsGameThatEscapeEnds)
{
    const fs::path entry_file = MOVED / "share/applications" / (std::string(APP_ID) + ".desktop");
    std::map<std::string, std::string> entry = desktop_entry(entry_file);
    std::vector<std::string> command = exec_words(entry["Exec"]);
    ASSERT_FALSE(command.empty()) << entry_file << " has no Exec line";

    GameStart start;
    start.command = command;
    start.folder = ELSEWHERE.string();
    start.path_front = (MOVED / "bin").string();
    // The launcher execs the game, so the window belongs to the process it
    // started as: the session finds it by that process and waits for the
    // first picture of the game.
    GameSession game(start);
    EXPECT_EQ(window_title(game.window()), "Dromelka-2013");

    // Docks and task switchers match the window to its entry by this.
    WindowClass names = window_class(game.window());
    EXPECT_FALSE(names.class_name.empty()) << "the game's window has no WM_CLASS";
    EXPECT_EQ(entry["StartupWMClass"], names.class_name)
        << "StartupWMClass of " << entry_file << " against the class in the window's WM_CLASS";

    // The game reads the keyboard by polling, so Escape stays down until it
    // quits.
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end(WINDOW_SECONDS);
    game.let_go(XK_Escape);
    EXPECT_TRUE(ending.ended && ending.exited && ending.code == 0)
        << "after Escape the game " << ending << " (its media not found?); it said: "
        << stderr_of(game.process());
}

// The menu entry's action "Play against the computer": the computer takes
// the right side and W walks the left player.
TEST_F(Launcher, ExecLineOfTheComputerActionStartsAGameAgainstTheComputer)
{
    const fs::path entry_file = MOVED / "share/applications" / (std::string(APP_ID) + ".desktop");
    std::map<std::string, std::string> entry = desktop_entry(entry_file);
    ASSERT_NE(entry["Actions"].find("computer;"), std::string::npos) << entry_file;
    std::map<std::string, std::string> action =
        desktop_entry(entry_file, "[Desktop Action computer]");
    EXPECT_EQ(action["Name"], "Play against the computer");
    EXPECT_FALSE(action["Name[pl]"].empty());
    std::vector<std::string> command = exec_words(action["Exec"]);
    ASSERT_FALSE(command.empty()) << entry_file << " has no Exec line for the action";

    GameStart start;
    start.command = command;
    start.folder = ELSEWHERE.string();
    start.path_front = (MOVED / "bin").string();
    GameSession game(start);
    game.hold(XK_w);
    game.wait_for(
        [](const Scene &s) {
            return stands_at(s.left, 13, 0) && s.right_score != score_text(0) &&
                   s.right_score.find('?') == std::string::npos;
        },
        "W walking the left player while the computer takes coins on the right");
    game.let_go(XK_w);
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end(WINDOW_SECONDS);
    game.let_go(XK_Escape);
    EXPECT_TRUE(ending.ended && ending.exited && ending.code == 0) << ending;
}

}  // namespace
