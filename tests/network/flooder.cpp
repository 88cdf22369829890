// A stranger at the game's door: sends a flood of datagrams at a host's
// port from a socket of its own on loopback, spread evenly over the given
// seconds: random bytes of every size, the game's real messages cut short,
// of other versions and with step numbers the game cannot use, the
// library's requests to connect, and questions for games. Says at the end
// how many of each it sent, and how many of them were empty.
//
// Usage: flooder --to 127.0.0.1:PORT [--packets N] [--seconds S] [--seed N]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <enet/protocol.h>

#include "network/protocol.h"

typedef std::vector<uint8_t> Bytes;

enum Kind { RANDOM, CUT, OTHER_VERSION, FAR_STEPS, KNOCK, LOOKING, KINDS };
static const char *const KIND_NAMES[KINDS] = {"random bytes", "real messages cut short",
                                             "real messages of another version",
                                             "real messages with steps far off",
                                             "requests to connect", "questions for games"};

static Bytes real_steps(std::mt19937 *random, long first_step)
{
    StepsMessage steps = {};
    steps.first_step = first_step;
    steps.count = (int)((*random)() % (COMMANDS_MAX + 1));
    for (int i = 0; i < steps.count; i++)
        steps.commands[i] = SeatCommand{(unsigned)((*random)() % 16), false};
    steps.acknowledged = first_step;
    steps.steps_played = first_step;
    steps.checked_step = -1;
    Bytes data(MESSAGE_MAX);
    data.resize(write_steps(&steps, data.data()));
    return data;
}

static Bytes datagram(Kind kind, std::mt19937 *random)
{
    Bytes data;
    switch (kind) {
    case RANDOM:
        data.resize(1 + (*random)() % 1500);
        for (uint8_t &byte : data)
            byte = (uint8_t)(*random)();
        break;
    case CUT:
        data = real_steps(random, (*random)() % 500);
        data.resize((*random)() % data.size());
        break;
    case OTHER_VERSION:
        data = real_steps(random, (*random)() % 500);
        data[1] = (uint8_t)(PROTOCOL_VERSION + 1 + (*random)() % 200);
        break;
    case FAR_STEPS:
        data = real_steps(random, 100000 + (*random)() % 1000000);
        break;
    case KNOCK:
        // The library's connect, from a peer it does not know.
        data = {0x0f, 0xff, (uint8_t)(ENET_PROTOCOL_COMMAND_CONNECT | 0x80), 0xff, 0, 1};
        data.resize(48, 0);
        for (size_t i = 6; i < data.size(); i++)
            data[i] = (uint8_t)(*random)();
        break;
    case LOOKING:
        data.resize(MESSAGE_MAX);
        data.resize(write_looking(data.data()));
        break;
    case KINDS:
        break;
    }
    return data;
}

int main(int argc, char **argv)
{
    const char *to = NULL;
    long packets = 40000;
    double seconds = 20;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--to") == 0)
            to = argv[i + 1];
        else if (strcmp(argv[i], "--packets") == 0)
            packets = atol(argv[i + 1]);
        else if (strcmp(argv[i], "--seconds") == 0)
            seconds = atof(argv[i + 1]);
        else if (strcmp(argv[i], "--seed") == 0)
            seed = (unsigned)atol(argv[i + 1]);
    }
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    std::string host = to ? to : "";
    size_t colon = host.rfind(':');
    if (!to || colon == std::string::npos ||
        inet_pton(AF_INET, host.substr(0, colon).c_str(), &target.sin_addr) != 1 ||
        (ntohl(target.sin_addr.s_addr) >> 24) != 127 || packets <= 0 || seconds <= 0) {
        fprintf(stderr, "usage: flooder --to 127.0.0.1:PORT [--packets N] [--seconds S] [--seed N]"
                        " (loopback only)\n");
        return 2;
    }
    target.sin_port = htons((uint16_t)atoi(host.c_str() + colon + 1));
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0) {
        perror("flooder: socket");
        return 1;
    }

    std::mt19937 random(seed);
    long sent[KINDS] = {};
    long empty = 0;
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < packets; i++) {
        // Evenly over the seconds: never faster, and never past them by more
        // than the sending itself takes.
        auto due = start + std::chrono::duration<double>(seconds * (double)i / (double)packets);
        std::this_thread::sleep_until(due);
        Kind kind = (Kind)(i % KINDS);
        Bytes data = datagram(kind, &random);
        if (sendto(sock, data.data(), data.size(), 0, (const sockaddr *)&target, sizeof target) >= 0) {
            sent[kind]++;
            empty += data.empty();
        }
    }
    close(sock);
    long all = 0;
    for (int kind = 0; kind < KINDS; kind++) {
        printf("%s %ld\n", KIND_NAMES[kind], sent[kind]);
        all += sent[kind];
    }
    printf("empty %ld\n", empty);
    printf("sent %ld\n", all);
    return 0;
}
