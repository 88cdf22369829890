// A joiner that plays along with a real host and then plants a checksum
// that is wrong for a step both played. It keeps its own copy of the game,
// played on the host's commands and its own, to send the checksums a real
// joiner sends; its own player walks a fixed round.
//
// What it prints, one line each:
//   joined
//   planted step K checksum WRONG instead of RIGHT with command D
//   desync step S steps F..L
// where S is the step the host says the games differ at, and F..L the
// host's steps played as its messages said them from the first one that
// had command D (sent first with the planted checksum) to the last before
// the host said so: the steps the host played after the wrong checksum came
// are at most L - F + 1, and none when no message had D ("steps -1..-1").

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "network/protocol.h"
#include "rules/step.h"
#include "test_peer.h"

namespace {

// The game's channels (link.cpp): the steps unreliable, the news reliable.
enum { CHANNEL_STEPS, CHANNEL_NEWS, CHANNELS };

// The game's pace, and how far a real game plays ahead of the other's
// commands before it waits for them (match.h).
constexpr double STEP_SECONDS = 0.1;
constexpr long AHEAD_MAX = 5;

double seconds_now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Play {
    std::vector<SeatCommand> theirs;   // the host's commands, by step, without a gap
    std::vector<SeatCommand> ours;     // by step
    std::vector<uint32_t> checksums;   // of the game after each step both played
    GameState game;
    long acknowledged = -1;            // of our commands, by the host
    long their_steps = 0;
    long their_checked = -1;
    long sent_checked = -1;
    double sent_at = 0;
    long sent_decided = -1;
    // The plant and what followed it.
    long planted_step = -1;
    long planted_command = -1;
    long first_steps_after = -1;
    long last_steps_after = -1;
};

// Our player walks a round: up, right, down, left, five steps each; the
// rules take it where the walls let it.
SeatCommand our_command(long step)
{
    static const unsigned ROUND[] = {MOVE_UP, MOVE_RIGHT, MOVE_DOWN, MOVE_LEFT};
    return SeatCommand{ROUND[(step / 5) % 4], false};
}

void play_what_both_sent(Play *play)
{
    while (play->checksums.size() < play->theirs.size() &&
           play->checksums.size() < play->ours.size()) {
        size_t step = play->checksums.size();
        Commands commands = {};
        commands.moves[RIGHT_SIDE] = play->theirs[step].moves;
        commands.moves[LEFT_SIDE] = play->ours[step].moves;
        commands.restart = play->theirs[step].restart || play->ours[step].restart;
        step_game(&play->game, &commands);
        play->checksums.push_back(game_checksum(&play->game));
    }
}

void read_steps(Play *play, const StepsMessage &steps)
{
    for (int i = 0; i < steps.count; i++)
        if (steps.first_step + i == (long)play->theirs.size())
            play->theirs.push_back(steps.commands[i]);
    if (steps.acknowledged > play->acknowledged)
        play->acknowledged = steps.acknowledged;
    if (steps.checked_step > play->their_checked)
        play->their_checked = steps.checked_step;
    play->their_steps = steps.steps_played;
    if (play->planted_command >= 0 && steps.acknowledged >= play->planted_command) {
        if (play->first_steps_after < 0)
            play->first_steps_after = steps.steps_played;
        play->last_steps_after = steps.steps_played;
    }
}

// The newest step that both we and the host have checked, so that the host
// can compare its checksum as soon as it comes.
long step_to_report(const Play *play)
{
    long ours = (long)play->checksums.size() - 1;
    return ours < play->their_checked ? ours : play->their_checked;
}

void send_steps(ENetHost *host, ENetPeer *peer, Play *play, bool plant)
{
    StepsMessage steps = {};
    long decided = (long)play->ours.size();
    steps.first_step = play->acknowledged + 1;
    if (steps.first_step < decided - COMMANDS_MAX)
        steps.first_step = decided - COMMANDS_MAX;
    for (long step = steps.first_step; step < decided && steps.count < COMMANDS_MAX; step++)
        steps.commands[steps.count++] = play->ours[step];
    steps.acknowledged = (long)play->theirs.size() - 1;
    steps.steps_played = decided;
    steps.checked_step = step_to_report(play);
    steps.checksum = steps.checked_step >= 0 ? play->checksums[steps.checked_step] : 0;
    if (plant) {
        steps.checksum = ~steps.checksum;
        play->planted_step = steps.checked_step;
        play->planted_command = decided - 1;
        printf("planted step %ld checksum %08x instead of %08x with command %ld\n",
               steps.checked_step, steps.checksum, ~steps.checksum, decided - 1);
    }
    uint8_t data[MESSAGE_MAX];
    size_t size = write_steps(&steps, data);
    enet_peer_send(peer, CHANNEL_STEPS, enet_packet_create(data, size, 0));
    enet_host_flush(host);
    play->sent_checked = steps.checked_step;
    play->sent_at = seconds_now();
    play->sent_decided = decided;
}

ENetPeer *join(ENetHost *host, const char *address_text)
{
    std::string text = address_text;
    size_t colon = text.rfind(':');
    ENetAddress address = {};
    if (colon == std::string::npos ||
        enet_address_set_host_ip(&address, text.substr(0, colon).c_str()) != 0)
        return nullptr;
    address.port = (enet_uint16)std::stoi(text.substr(colon + 1));
    ENetPeer *peer = enet_host_connect(host, &address, CHANNELS, PROTOCOL_VERSION);
    const double end = seconds_now() + 5;
    ENetEvent event;
    while (peer && seconds_now() < end)
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            return peer;
    return nullptr;
}

}  // namespace

int join_and_plant_a_wrong_checksum(const char *address, long plant_after, double seconds)
{
    ENetHost *host = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    ENetPeer *peer = host ? join(host, address) : nullptr;
    if (!peer) {
        fprintf(stderr, "test_peer: could not join %s\n", address);
        if (host)
            enet_host_destroy(host);
        return 1;
    }
    printf("joined\n");
    Play play;
    reset_game(&play.game);
    const double start = seconds_now(), end = start + seconds;
    int code = 1;
    bool over = false;
    while (!over && seconds_now() < end) {
        ENetEvent event;
        while (!over && seconds_now() < end && enet_host_service(host, &event, 5) > 0) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                printf("the host went away\n");
                over = true;
                peer = nullptr;
                break;
            }
            if (event.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            Message message;
            if (read_message(event.packet->data, event.packet->dataLength,
                             (long)play.ours.size(), &message) == READ_OK) {
                if (message.kind == MESSAGE_STEPS)
                    read_steps(&play, message.steps);
                if (message.kind == MESSAGE_DESYNC) {
                    printf("desync step %ld steps %ld..%ld\n", message.desync_step,
                           play.first_steps_after, play.last_steps_after);
                    code = message.desync_step == play.planted_step ? 0 : 1;
                    over = true;
                }
            }
            enet_packet_destroy(event.packet);
        }
        if (over)
            break;
        // Our steps at the game's pace, never further ahead of the host's
        // commands than a real game plays.
        long due = (long)((seconds_now() - start) / STEP_SECONDS);
        if ((long)play.ours.size() < due &&
            (long)play.ours.size() <= (long)play.theirs.size() + AHEAD_MAX)
            play.ours.push_back(our_command((long)play.ours.size()));
        play_what_both_sent(&play);
        bool plant = play.planted_step < 0 && (long)play.ours.size() >= plant_after &&
                     (long)play.ours.size() != play.sent_decided &&
                     step_to_report(&play) > play.sent_checked;
        if (plant || (long)play.ours.size() != play.sent_decided ||
            seconds_now() - play.sent_at >= STEP_SECONDS)
            send_steps(host, peer, &play, plant);
    }
    if (peer)
        enet_peer_disconnect_now(peer, FAREWELL_QUIT);
    enet_host_flush(host);
    enet_host_destroy(host);
    return code;
}
