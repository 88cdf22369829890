/*
 * Logs each step once it is confirmed, with a checksum of the state after it, then compares the
 * other machine's checksum with the logged one. The first difference sets LINK_DESYNC, writes the
 * log to a file and tells the peer, if there is one. The log covers one game at a time: entry i is
 * step log_first + i.
 */
#include "network/checks.h"

#include <cstdio>
#include <cstring>

#include "network/commands_file.h"

void the_games_differ(Link *link, long step, const char *how)
{
    // A second report changes nothing: the first step and its file stay.
    if (link->state == LINK_DESYNC)
        return;
    link->state = LINK_DESYNC;
    link->door.over = true;
    link->desync_step = step;
    std::string why;
    link->commands_file = write_commands_file(link->log, link->own, link->log_first, &why);
    fprintf(stderr, "dromelka: the two games differ at step %ld (%s); the game stops. ", step, how);
    if (link->commands_file.empty())
        fprintf(stderr, "The commands could not be written: %s\n", why.c_str());
    else
        fprintf(stderr, "The commands of the game are in %s\n", link->commands_file.c_str());
    if (link->peer) {
        uint8_t data[MESSAGE_MAX];
        size_t size = write_desync(step, data);
        enet_peer_send(link->peer, CHANNEL_NEWS, enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE));
        // Sends the queued message now, without waiting for the host to be serviced again.
        enet_host_flush(link->host);
    }
}

bool logged_checksum(const Link *link, long step, uint32_t *checksum)
{
    long at = step - link->log_first;
    if (step > link->checked_through || at < 0 || at >= (long)link->log.size())
        return false;
    *checksum = link->log[at].checksum;
    return true;
}

void check_the_games(Link *link, const Match *match)
{
    for (long step = link->checked_through + 1; step_confirmed(match, step); step++) {
        const StepTaken *taken = step_taken(match, step);
        const GameState *after = state_after(match, step);
        if (!taken || !after)
            break;
        // A new game: the log starts again after it, as the commands file
        // replays from a fresh game.
        if (began_a_game(match, step)) {
            // The restarting step itself is not logged: a restart at step 120 makes log_first 121.
            link->log.clear();
            link->log_first = step + 1;
        } else {
            LoggedStep logged;
            memcpy(logged.asked, taken->asked, sizeof logged.asked);
            logged.checksum = game_checksum(after);
            link->log.push_back(logged);
        }
        link->checked_through = step;
    }
    uint32_t ours;
    long step = link->their_check_step;
    // A checksum for a step not yet logged here is passed over, and can still be compared in a
    // later pass.
    if (step >= 0 && logged_checksum(link, step, &ours) && ours != link->their_checksum) {
        char how[96];
        snprintf(how, sizeof how, "checksum %08x here, %08x there", ours, link->their_checksum);
        the_games_differ(link, step, how);
    }
}
