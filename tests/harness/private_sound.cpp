#include "private_sound.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tied_child.h"
#include "wait.h"

namespace fs = std::filesystem;

namespace {

std::string make_folder(const char *pattern)
{
    std::string name = (fs::temp_directory_path() / pattern).string();
    if (!mkdtemp(name.data()))
        throw std::runtime_error("cannot make a folder under " + fs::temp_directory_path().string());
    return name;
}

// The HOME of every game a test starts on its own machine, made on first
// use and removed when this process ends.
std::string home_folder;

void remove_home()
{
    fs::remove_all(home_folder);
}

const std::string &game_home()
{
    if (home_folder.empty()) {
        home_folder = make_game_home();
        atexit(remove_home);
    }
    return home_folder;
}

void stop(pid_t *pid)
{
    if (*pid > 0) {
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
    }
}

// The process's own, stopped at exit.
SoundServer own_server;

void stop_own_server()
{
    stop_sound_server(&own_server);
}

bool accepts(const std::string &socket_path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool connected = connect(fd, (sockaddr *)&address, sizeof address) == 0;
    close(fd);
    return connected;
}

// A sink that plays into nothing renders two seconds ahead while nobody
// asks it for less, and a stream joining it then waits behind those: the
// first sound of a game late by up to two seconds and its exit held up as
// long, which a sound card's sink, that rewinds, never does. A listener on
// its monitor that wants its sound within 10 ms keeps it as quick as a
// card's; the sink is held still until the listener is there, so that it
// never renders those two seconds at all.
pid_t start_listener(const std::string &server)
{
    pactl(server, "suspend-sink null 1");
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        setenv("PULSE_SERVER", server.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        execlp("parec", "parec", "--device=null.monitor", "--raw", "--latency-msec=10",
               (char *)nullptr);
        _exit(127);
    }
    wait_until([&] { return !pactl(server, "list short source-outputs").empty(); },
               "the listener on the private sound server", 30);
    pactl(server, "suspend-sink null 0");
    return pid;
}

}  // namespace

std::string make_game_home()
{
    std::string home = make_folder("dromelka-home-XXXXXX");
    // Read by Allegro from $HOME: no driver but PulseAudio.
    std::ofstream(home + "/allegro5rc") << "[audio]\ndriver = pulseaudio\n";
    fs::create_directories(home + "/.config/pulse");
    std::ofstream(home + "/.config/pulse/client.conf") << "autospawn = no\n";
    return home;
}

SoundServer start_sound_server()
{
    SoundServer made;
    made.folder = make_folder("dromelka-sound-XXXXXX");
    std::string socket_path = made.folder + "/native";
    std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_path;
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        // Nothing of the person's set-up is read or written, and the
        // server finds no desktop session to join.
        setenv("HOME", made.folder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", made.folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (made.folder + "/.config").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        unsetenv("DISPLAY");
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
               "--use-pid-file=no", "--log-target=stderr", "-L",
               "module-null-sink sink_name=null rate=44100 channels=2", "-L", protocol.c_str(),
               (char *)nullptr);
        _exit(127);
    }
    made.server = pid;
    if (!wait_until([&] { return accepts(socket_path); }, "the private sound server", 30)) {
        stop_sound_server(&made);
        throw std::runtime_error("the private PulseAudio did not start (is the pulseaudio "
                                 "package installed?)");
    }
    made.address = "unix:" + socket_path;
    made.listener = start_listener(made.address);
    return made;
}

void stop_sound_server(SoundServer *server)
{
    stop(&server->listener);
    stop(&server->server);
    if (!server->folder.empty())
        fs::remove_all(server->folder);
    server->folder.clear();
}

std::string pactl(const std::string &server, const std::string &arguments)
{
    std::string command = "PULSE_SERVER='" + server + "' pactl " + arguments + " 2>/dev/null";
    std::string said;
    if (FILE *out = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, out))
            said += buffer;
        pclose(out);
    }
    return said;
}

PulseTool start_pulse_tool(const std::string &server, const std::vector<std::string> &command)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (!freopen("/dev/null", "w", stderr))
            _exit(126);
        setenv("PULSE_SERVER", server.c_str(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    return PulseTool{pid, fds[0]};
}

void stop_pulse_tool(PulseTool *tool)
{
    stop(&tool->pid);
    if (tool->output >= 0)
        close(tool->output);
    tool->output = -1;
}

const std::string &private_sound_server()
{
    static const std::string address = [] {
        own_server = start_sound_server();
        atexit(stop_own_server);
        return own_server.address;
    }();
    return address;
}

std::vector<std::pair<std::string, std::string>> game_sound_environment(
    GameSound sound, const std::string &server, const std::string &home)
{
    return {
        {"HOME", home},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"PULSE_CLIENTCONFIG", home + "/.config/pulse/client.conf"},
        {"PULSE_SERVER", sound == SOUND_PRIVATE ? server : "unix:" + home + "/no-server-here"},
    };
}

std::vector<std::pair<std::string, std::string>> game_sound_environment(GameSound sound)
{
    const std::string &home = game_home();
    return game_sound_environment(sound, sound == SOUND_PRIVATE ? private_sound_server() : "",
                                  home);
}

void use_no_sound_server()
{
    for (const auto &[name, value] : game_sound_environment(SOUND_NONE))
        setenv(name.c_str(), value.c_str(), 1);
}
