// Writes the fuzzer's seeds: one real message of each kind the game sends,
// into the folder named, a file each.

#include <cstdio>
#include <string>

#include "network/protocol.h"

// The folder must already exist, as fopen makes none. A failed open, a short write or a failed
// close ends the program with status 1; the close counts because buffered bytes may reach the disk
// only then.
static void save(const std::string &folder, const char *name, const uint8_t *data, size_t size)
{
    std::string path = folder + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) {
        fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        exit(1);
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    uint8_t data[MESSAGE_MAX];
    StepsMessage steps = {};
    steps.first_step = 0;
    steps.acknowledged = -1;
    steps.checked_step = -1;
    // The one buffer serves each seed in turn: the write call fills it and gives the size before
    // save starts to read it.
    save(folder, "steps-first", data, write_steps(&steps, data));
    // The same struct again, now with its command list full.
    steps.first_step = 990;
    steps.count = COMMANDS_MAX;
    // The remainder keeps the first value within 0 to 15, so i = 16 would give 0 again; true goes
    // with i = 7 alone.
    for (int i = 0; i < COMMANDS_MAX; i++)
        steps.commands[i] = SeatCommand{(unsigned)(i % 16), i == 7};
    steps.acknowledged = 1001;
    steps.steps_played = 1022;
    steps.checked_step = 995;
    steps.checksum = 0x12345678;
    steps.pause = PauseOrder{4, true, 1020};
    save(folder, "steps-full", data, write_steps(&steps, data));
    save(folder, "bye", data, write_bye(data));
    save(folder, "desync", data, write_desync(1000, data));
    save(folder, "looking", data, write_looking(data));
    HostingMessage hosting = {DEFAULT_PORT, true};
    save(folder, "hosting", data, write_hosting(&hosting, data));
    save(folder, "full", data, write_full(data));
    save(folder, "over", data, write_over(data));
    return 0;
}
