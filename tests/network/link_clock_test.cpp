// The link between two machines on loopback, every clock it reads driven by
// the test (tools/session's clock): each pass comes at a moment the test
// chooses, so that half a second of silence, or ten, is exact on a busy
// machine. What the game says when the other goes quiet, or hears this one
// no more; what it makes of garbage, of commands sent too far ahead and of
// the other machine's word that the games differ.

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "network/checks.h"
#include "network/link.h"
#include "session_clock.h"

namespace {

constexpr int64_t PASS_US = 1000000 / 60;

typedef std::vector<std::string> Lines;
const Lines WAITING = {"Czekam na drugi komputer..."};
const Lines GONE = {"Drugi gracz wyszedł.", "Escape kończy grę."};
const Lines DIFFER = {"Gry się rozeszły!", "Escape kończy grę."};

struct Station {
    Link link = {};
    Match match;
};

void seat(Station *m, Side own, unsigned seed)
{
    Seat remote = remote_seat(), computer = computer_seat(LEVEL_NORMAL, seed);
    if (own == RIGHT_SIDE)
        start_match(&m->match, computer, remote);
    else
        start_match(&m->match, remote, computer);
}

// A pass as the frame loop makes it; `sends` false: what this machine sends
// is lost on the way. Whether the match stood still for the other's commands.
bool pass(Station *m, bool sends = true)
{
    KeyInput none = {};
    double now = session_seconds();
    serve_link(&m->link, &m->match, now);
    bool waiting = false;
    if (link_lets_play(&m->link))
        waiting = run_match(&m->match, &none, now).waiting;
    if (sends)
        send_link(&m->link, &m->match);
    return waiting;
}

int64_t us_of(double seconds)
{
    return std::llround(seconds * 1e6);
}

// A message of the game cut short: the player's, and garbage.
void send_garbage(Station *from)
{
    uint8_t data[MESSAGE_MAX];
    StepsMessage steps = {};
    size_t whole = write_steps(&steps, data);
    enet_peer_send(from->link.peer, CHANNEL_STEPS, enet_packet_create(data, whole - 3, 0));
    enet_host_flush(from->link.host);
}

class LinkOnAClock : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(start_network()); }

    void SetUp() override
    {
        seat(&host, RIGHT_SIDE, 1);
        seat(&joiner, LEFT_SIDE, 2);
        std::string why;
        ASSERT_TRUE(open_host(&host.link, 0, &why)) << why;
    }

    ENetAddress host_address() const
    {
        ENetAddress address = {};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = (enet_uint16)host.link.door.port;
        return address;
    }

    // The machine joins the host, which makes its passes the while.
    JoinOutcome join(Link *link)
    {
        ENetAddress address = host_address();
        // join_host waits for the answer, which the host's passes give: the
        // clock moves on here, a millisecond a time, while it waits.
        std::atomic<bool> done{false};
        JoinOutcome outcome = JOIN_FAILED;
        std::thread knocking([&] {
            int their_version = 0;
            outcome = join_host(link, &address, &their_version);
            done = true;
        });
        for (int i = 0; i < 5000 && !done; i++) {
            set_session_us(session_us() + 1000);
            pass(&host);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        knocking.join();
        for (Station *m : {&host, &joiner})
            m->match.step_clock = m->match.anim_clock = Clock{session_seconds()};
        return outcome;
    }

    void TearDown() override
    {
        close_link(&joiner.link);
        close_link(&host.link);
        release_match(&host.match);
        release_match(&joiner.match);
    }

    // Passes of both, sixty a second, for the seconds.
    void play(double seconds)
    {
        for (int64_t until = session_us() + us_of(seconds); session_us() < until;) {
            set_session_us(session_us() + PASS_US);
            pass(&host);
            pass(&joiner);
        }
    }

    void play_a_while()
    {
        ASSERT_EQ(join(&joiner.link), JOIN_PLAYING);
        play(3.0);
        ASSERT_TRUE(host.link.heard);
        ASSERT_GE(host.link.checked_through, 10) << "the two did not play";
        ASSERT_EQ(host.link.state, LINK_PLAYING);
        ASSERT_EQ(joiner.link.state, LINK_PLAYING);
    }

    Station host, joiner;
};

struct SilenceCase {
    const char *name;
    bool host_goes_quiet;   // or the joiner
    bool garbage;           // the quiet machine sends garbage all the while
};

void PrintTo(const SilenceCase &c, std::ostream *out)
{
    *out << c.name;
}

class Silence : public LinkOnAClock, public testing::WithParamInterface<SilenceCase> {};

// One machine makes no pass: the other says it waits after half a second
// of silence, and that the other player left after ten. Garbage from the
// quiet one is no word from it.
TEST_P(Silence, TheOtherMachineIsAwaitedAfterHalfASecondAndGoneAfterTen)
{
    const SilenceCase &c = GetParam();
    play_a_while();
    Station *quiet = c.host_goes_quiet ? &host : &joiner;
    Station *left = c.host_goes_quiet ? &joiner : &host;
    pass(left);  // takes what came in the last pass
    int64_t heard_at = us_of(left->link.last_heard);
    long dropped = left->link.messages_dropped;
    struct Moment {
        double silence;
        Lines notice;
        LinkState state;
    };
    const Moment moments[] = {
        {0.49, {}, LINK_PLAYING},
        {0.51, WAITING, LINK_PLAYING},
        {9.9, WAITING, LINK_PLAYING},
        {10.1, GONE, LINK_LEFT},
    };
    testing::internal::CaptureStderr();
    int64_t garbage_at = heard_at;
    for (const Moment &moment : moments) {
        int64_t at = heard_at + us_of(moment.silence);
        while (session_us() < at) {
            set_session_us(std::min(session_us() + PASS_US, at));
            if (c.garbage && session_us() >= garbage_at + us_of(0.2)) {
                send_garbage(quiet);
                garbage_at = session_us();
            }
            pass(left);
        }
        SCOPED_TRACE(std::to_string(moment.silence) + " s of silence");
        EXPECT_EQ(link_notice(&left->link), moment.notice);
        EXPECT_EQ(left->link.state, moment.state);
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the other player left"), std::string::npos) << said;
    EXPECT_GE(left->link.messages_dropped - dropped, c.garbage ? 40 : 0) << "the garbage never came";
}

INSTANTIATE_TEST_SUITE_P(
    Machines, Silence,
    testing::Values(SilenceCase{"TheJoinerGoesQuiet", false, false},
                    SilenceCase{"TheHostGoesQuiet", true, false},
                    SilenceCase{"TheJoinerSendsOnlyGarbage", false, true}),
    [](const testing::TestParamInfo<SilenceCase> &info) { return std::string(info.param.name); });

// What the host sends is lost on the way, what the joiner sends comes: the
// joiner stands still for the host's commands, and so the host, which
// still hears it, for the joiner's. Half a second after it stood still,
// the host too says it waits.
TEST_F(LinkOnAClock, WithTheLossOneWayTheMachineThatStillHearsTheOtherSaysItWaits)
{
    play_a_while();
    testing::internal::CaptureStderr();
    int64_t stood_at = -1, said_at = -1;
    double quiet_when_said = -1;
    for (int i = 0; i < 5 * 60 && said_at < 0; i++) {
        set_session_us(session_us() + PASS_US);
        bool waiting = pass(&host, false);
        pass(&joiner);
        if (waiting && stood_at < 0)
            stood_at = session_us();
        if (host.link.waiting_said) {
            said_at = session_us();
            quiet_when_said = session_seconds() - host.link.last_heard;
        }
    }
    testing::internal::GetCapturedStderr();
    ASSERT_GE(stood_at, 0) << "the host never stood still for the joiner's commands";
    ASSERT_GE(said_at, 0) << "the host never said it waits";
    EXPECT_LT(quiet_when_said, 0.2) << "the host heard nothing: the loss was not one way";
    // It stood from the pass before the first one that said so.
    EXPECT_GE(said_at - stood_at, us_of(0.5) - PASS_US);
    EXPECT_LE(said_at - stood_at, us_of(0.5));
    EXPECT_EQ(link_notice(&host.link), WAITING);
    EXPECT_EQ(link_notice(&joiner.link), WAITING);
}

// A machine that sends commands as far ahead as the inbox holds, and on:
// those from the inbox's room on would overwrite commands not yet played,
// and are not taken.
TEST_F(LinkOnAClock, CommandsFurtherAheadThanTheInboxHoldsAreNotTaken)
{
    ASSERT_EQ(join(&joiner.link), JOIN_PLAYING);
    ASSERT_EQ(host.match.steps, 0);
    auto sent = [](long step) {
        return step < INBOX_STEPS ? SeatCommand{MOVE_UP, false} : SeatCommand{MOVE_DOWN, true};
    };
    for (long first = 0; first < 2 * INBOX_STEPS; first += COMMANDS_MAX) {
        StepsMessage steps = {};
        steps.first_step = first;
        steps.count = COMMANDS_MAX;
        for (int i = 0; i < COMMANDS_MAX; i++)
            steps.commands[i] = sent(first + i);
        steps.acknowledged = -1;
        steps.checked_step = -1;
        uint8_t data[MESSAGE_MAX];
        size_t size = write_steps(&steps, data);
        enet_peer_send(joiner.link.peer, CHANNEL_STEPS, enet_packet_create(data, size, 0));
    }
    // Garbage last, which tells when all before it was read.
    send_garbage(&joiner);
    for (int i = 0; i < 100 && host.link.messages_dropped == 0; i++) {
        set_session_us(session_us() + PASS_US);
        serve_link(&host.link, &host.match, session_seconds());
    }
    ASSERT_EQ(host.link.messages_dropped, 1) << "the messages never came";
    const Inbox *inbox = &host.match.seats[LEFT_SIDE].inbox;
    EXPECT_EQ(inbox->through, INBOX_STEPS - 1);
    for (long step = 0; step < INBOX_STEPS; step++)
        ASSERT_TRUE(inbox_holds(inbox, step) && same_command(inbox_command(inbox, step), sent(step)))
            << "step " << step;
}

// The other machine found that the games differ: this one stops too, and
// says so.
TEST_F(LinkOnAClock, WhenTheOtherMachineSaysTheGamesDifferThisOneStopsAndSaysSo)
{
    play_a_while();
    long step = joiner.link.checked_through;
    testing::internal::CaptureStderr();
    the_games_differ(&joiner.link, step, "checksums planted by the test");
    for (int i = 0; i < 60 && host.link.state == LINK_PLAYING; i++) {
        set_session_us(session_us() + PASS_US);
        pass(&host);
        pass(&joiner);
    }
    long steps = host.match.steps;
    play(1.0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.link.state, LINK_DESYNC);
    EXPECT_EQ(host.link.desync_step, step);
    EXPECT_FALSE(link_lets_play(&host.link));
    EXPECT_EQ(link_notice(&host.link), DIFFER);
    EXPECT_EQ(host.match.steps, steps) << "the host played on";
    EXPECT_NE(said.find("(the other machine found it)"), std::string::npos) << said;
}

// A machine knocks, the host answers, and the answer is lost: the machine
// gives up and knocks again from a port of its own. The host's library,
// with room for one peer, still holds the first knock's handshake; the
// last to knock gets in all the same, within the time the join waits.
TEST_F(LinkOnAClock, AMachineWhoseFirstKnockWentUnansweredKnocksAgainFromAnotherPortAndJoins)
{
    ENetHost *first = enet_host_create(NULL, 1, CHANNELS, 0, 0);
    ASSERT_NE(first, nullptr);
    ENetAddress address = host_address();
    enet_host_connect(first, &address, CHANNELS, PROTOCOL_VERSION);
    enet_host_flush(first);
    for (int i = 0; i < 10; i++) {
        set_session_us(session_us() + 1000);
        pass(&host);
    }
    ASSERT_EQ(host.link.host->peers[0].state, ENET_PEER_STATE_ACKNOWLEDGING_CONNECT)
        << "the first knock was not answered";
    enet_host_destroy(first);
    ASSERT_EQ(join(&joiner.link), JOIN_PLAYING);
    play(3.0);
    EXPECT_EQ(host.link.state, LINK_PLAYING);
    EXPECT_GE(host.link.checked_through, 10) << "the host and the machine that knocked again did not play";
}

}  // namespace
