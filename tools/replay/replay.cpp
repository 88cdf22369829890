// Plays again, step by step, the commands of a game over the network that
// the game wrote when the two machines' games differed, and says whether
// this machine's rules give the same game: the first step whose checksum is
// not the one the file holds, or that all agree, and the scores at the end.
//
// Usage: replay FILE

#include <cstdio>
#include <cstring>

#include "network/commands_file.h"

int main(int argc, char **argv)
{
    if (argc != 2 || strcmp(argv[1], "--help") == 0) {
        fprintf(argc == 2 ? stdout : stderr,
                "Usage: replay FILE\nPlays again the commands that dromelka wrote when two "
                "games over the network differed.\n");
        return argc == 2 ? 0 : 2;
    }
    std::vector<LoggedStep> steps;
    std::string why;
    if (!read_commands_file(argv[1], &steps, &why)) {
        fprintf(stderr, "replay: %s\n", why.c_str());
        return 1;
    }
    GameState game;
    long wrong = replay_steps(steps, &game);
    printf("%zu steps played; scores %d (right) and %d (left) at the end\n", steps.size(),
           game.players[RIGHT_SIDE].score, game.players[LEFT_SIDE].score);
    if (wrong >= 0) {
        printf("step %ld gives another game than the file says: the first step whose checksum "
               "differs\n", wrong);
        return 1;
    }
    printf("every step gives the game whose checksum the file holds\n");
    return 0;
}
