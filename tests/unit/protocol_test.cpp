// The messages of a game over the network: each written message reads back
// as it was, and every message that is not the game's, or is the game's cut
// short, stretched, of another version or with numbers the game cannot
// use, is refused before any of it is used.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/protocol.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Commands run through all sixteen values of the low four bits from count 16 on, and the flag is
// set at 0, 5, 10 and so on, so a command read from the wrong place differs from the one sent. The
// step numbers all lie within ten or so of 1000, the reader's default place in read().
StepsMessage some_steps(int count)
{
    StepsMessage steps = {};
    steps.first_step = 1000;
    steps.count = count;
    for (int i = 0; i < count; i++)
        steps.commands[i] = SeatCommand{(unsigned)(i % 16), i % 5 == 0};
    steps.acknowledged = 998;
    steps.steps_played = 1004;
    steps.checked_step = 990;
    // The top bit is set here and in sent_ms, so a value that is sign-extended or cut while its
    // bytes are put together does not compare equal. The echoed time differs from the sent one,
    // which shows the two being swapped.
    steps.checksum = 0xdeadbeef;
    steps.pause = PauseOrder{3, true, 1002};
    steps.since_step_ms = 61;
    steps.sent_ms = 0xfedcba98;
    steps.echo_ms = 0x01234567;
    return steps;
}

Bytes written_steps(const StepsMessage &steps)
{
    // write_steps() gets a bare pointer and no size, so the buffer must have room for the longest
    // message before the call. The returned length then trims it, and data.size() becomes the
    // datagram's size.
    Bytes data(MESSAGE_MAX);
    data.resize(write_steps(&steps, data.data()));
    return data;
}

// near is the step the reader itself has reached, against which the message's steps are judged.
// Its default equals first_step in some_steps(), so a test passes another value only when distance
// is its subject.
ReadResult read(const Bytes &data, Message *message, long near = 1000)
{
    return read_message(data.data(), data.size(), near, message);
}

TEST(Protocol, AStepsMessageReadsBackAsWritten)
{
    // The two ends matter most: with no commands the next field follows the count directly, and
    // COMMANDS_MAX gives the longest steps message.
    for (int count : {0, 1, 7, COMMANDS_MAX}) {
        SCOPED_TRACE(std::to_string(count) + " commands");
        StepsMessage sent = some_steps(count);
        Bytes data = written_steps(sent);
        ASSERT_LE(data.size(), MESSAGE_MAX);
        Message message;
        // message starts uninitialised, so a refusal has to stop the test here; the comparisons
        // below would otherwise read indeterminate values.
        ASSERT_EQ(read(data, &message), READ_OK);
        ASSERT_EQ(message.kind, MESSAGE_STEPS);
        const StepsMessage &got = message.steps;
        EXPECT_EQ(got.first_step, sent.first_step);
        // The loop below indexes by count, so a wrong count ends the test before commands that
        // were not read are compared.
        ASSERT_EQ(got.count, count);
        for (int i = 0; i < count; i++)
            EXPECT_TRUE(same_command(got.commands[i], sent.commands[i])) << "command " << i;
        EXPECT_EQ(got.acknowledged, sent.acknowledged);
        EXPECT_EQ(got.steps_played, sent.steps_played);
        EXPECT_EQ(got.checked_step, sent.checked_step);
        EXPECT_EQ(got.checksum, sent.checksum);
        EXPECT_EQ(got.pause.number, 3);
        EXPECT_TRUE(got.pause.paused);
        EXPECT_EQ(got.pause.at_step, 1002);
        EXPECT_EQ(got.since_step_ms, 61);
        EXPECT_EQ(got.sent_ms, sent.sent_ms);
        EXPECT_EQ(got.echo_ms, sent.echo_ms);
    }
}

TEST(Protocol, NoneAcknowledgedAndNoneCheckedReadBackAsNone)
{
    StepsMessage sent = some_steps(2);
    sent.first_step = 0;
    // On the wire -1 takes four bytes. Read back as an unsigned number into a 64-bit long it would
    // turn into 4294967295, which this test would show.
    sent.acknowledged = -1;
    sent.checked_step = -1;
    sent.steps_played = 0;
    sent.pause = PauseOrder{0, false, 0};
    Message message;
    // The reader stands at step 0, as the message's steps do; the default of 1000 would measure
    // them from the wrong place.
    ASSERT_EQ(read(written_steps(sent), &message, 0), READ_OK);
    EXPECT_EQ(message.steps.acknowledged, -1);
    EXPECT_EQ(message.steps.checked_step, -1);
}

TEST(Protocol, TheOtherMessagesReadBackAsWritten)
{
    uint8_t data[MESSAGE_MAX];
    Message message;
    // The write call is an argument, so it has filled data and returned the length before
    // read_message() is entered. Each later line reuses the buffer in the same way, overwriting
    // the previous message.
    ASSERT_EQ(read_message(data, write_bye(data), 0, &message), READ_OK);
    EXPECT_EQ(message.kind, MESSAGE_BYE);
    // The step in a desync is read against the reader's own as well: 4321 is 321 steps ahead of
    // 4000, which is accepted.
    ASSERT_EQ(read_message(data, write_desync(4321, data), 4000, &message), READ_OK);
    EXPECT_EQ(message.kind, MESSAGE_DESYNC);
    EXPECT_EQ(message.desync_step, 4321);
    ASSERT_EQ(read_message(data, write_looking(data), 0, &message), READ_OK);
    EXPECT_EQ(message.kind, MESSAGE_LOOKING);
    // Looking counts as a plain datagram while bye, at the end of this test, does not: the first
    // travels outside a connection, the second within one.
    EXPECT_TRUE(is_plain_datagram(data, write_looking(data)));
    HostingMessage hosting = {29190, true};
    ASSERT_EQ(read_message(data, write_hosting(&hosting, data), 0, &message), READ_OK);
    EXPECT_EQ(message.kind, MESSAGE_HOSTING);
    EXPECT_EQ(message.hosting.port, 29190);
    EXPECT_TRUE(message.hosting.open);
    ASSERT_EQ(read_message(data, write_full(data), 0, &message), READ_OK);
    EXPECT_EQ(message.kind, MESSAGE_FULL);
    EXPECT_FALSE(is_plain_datagram(data, write_bye(data)));
}

TEST(Protocol, EveryMessageCutShortIsRefused)
{
    Bytes whole = written_steps(some_steps(5));
    for (size_t size = 0; size < whole.size(); size++) {
        Message message;
        // The whole message stays in memory behind the shortened size. A reader that looked past
        // size would find valid bytes there and answer READ_OK, so the result alone shows the
        // overrun. Five commands make 47 bytes, so the sizes tried run from 0 to 46.
        EXPECT_EQ(read_message(whole.data(), size, 1000, &message), READ_MALFORMED)
            << "cut to " << size << " bytes";
    }
}

// A message of the right length, with one thing in it that is wrong.
struct Wrong {
    const char *what;
    size_t at;        // the byte changed
    // Replaces the byte outright, so a row must name a value that differs from the one in the good
    // message.
    uint8_t value;
    // The exact refusal counts, not just that there is one. Both count rows change byte 8: a count
    // of 3 implies 45 bytes where 44 came and is malformed, while COMMANDS_MAX + 1 is out of
    // bounds whatever the length.
    ReadResult result;
};

TEST(Protocol, WhatTheGameCannotUseIsRefused)
{
    // The steps message of some_steps(2): kind, version, length (2), first
    // step (4), count, two commands, acknowledged (4), steps played (4),
    // the time since the last (2), checked (4), checksum (4), pause number
    // (2), paused, at step (4), sent and echoed times (4 each).
    const Wrong wrongs[] = {
        {"an unknown kind", 0, 9, READ_UNKNOWN},
        {"a plain datagram's kind inside the connection", 0, MESSAGE_LOOKING, READ_UNKNOWN},
        {"another version", 1, PROTOCOL_VERSION + 1, READ_OTHER_VERSION},
        {"a length one short", 3, 43, READ_MALFORMED},
        {"a length one long", 3, 45, READ_MALFORMED},
        {"more commands than there are bytes", 8, 3, READ_MALFORMED},
        {"more commands than a message carries", 8, COMMANDS_MAX + 1, READ_OUT_OF_BOUNDS},
        {"a command with bits no command has", 9, 0x20, READ_OUT_OF_BOUNDS},
        {"a first step far ahead", 4, 0x10, READ_OUT_OF_BOUNDS},
        {"steps played far ahead", 15, 0x10, READ_OUT_OF_BOUNDS},
        {"a pause neither on nor off", 31, 2, READ_OUT_OF_BOUNDS},
        {"a pause at a step far ahead", 32, 0x10, READ_OUT_OF_BOUNDS},
    };
    Bytes good = written_steps(some_steps(2));
    // The offsets in the table hold only for this layout: 42 fixed bytes and two commands. The
    // commands sit at 9 and 10, so steps played begins at 15, the paused byte is 31 and the
    // pause's step begins at 32. Numbers go high byte first: 0x10 at byte 4 turns step 1000 into
    // 268436456. A changed layout stops here instead of failing row by row.
    ASSERT_EQ(good.size(), 44u);
    for (const Wrong &wrong : wrongs) {
        // A fresh copy for each row keeps every case to a single wrong byte.
        Bytes data = good;
        data[wrong.at] = wrong.value;
        Message message;
        EXPECT_EQ(read(data, &message), wrong.result) << wrong.what;
    }
}

TEST(Protocol, ALongerDatagramThanAnyMessageIsNotRead)
{
    // The longest steps message is put in front of zero padding, so its own fields are all valid
    // and the size of the datagram is what gets it refused.
    Bytes data(MESSAGE_MAX + 1, 0);
    Bytes message = written_steps(some_steps(COMMANDS_MAX));
    std::copy(message.begin(), message.end(), data.begin());
    Message read_back;
    EXPECT_EQ(read(data, &read_back), READ_TOO_LONG);
}

TEST(Protocol, StepsFarFromTheReadersAreRefusedBothWays)
{
    Bytes data = written_steps(some_steps(1));
    Message message;
    EXPECT_EQ(read(data, &message, 1000), READ_OK);
    // Here the reader is two windows past the message, so the message's steps are too old. The
    // opposite case, a first step far ahead, is a row of the table in
    // WhatTheGameCannotUseIsRefused.
    EXPECT_EQ(read(data, &message, 1000 + 2 * STEP_WINDOW), READ_OUT_OF_BOUNDS);
}

// Hours into a session: every step of a message lies near the reader's,
// but the pause's step is wherever the last pause was, or 0 before any.
TEST(Protocol, AMessageHoursIntoASessionIsReadWithAPauseOfAnyAge)
{
    const long hours_in = 2 * 60 * 60 * 10;
    // Pauses long past are accepted, down to step 0 and to one step beyond the window, and so is
    // one exactly STEP_WINDOW ahead. The 0 is written as a long because the elements of a braced
    // list in a range for must share one type.
    for (long paused_at : {0L, hours_in / 2, hours_in - STEP_WINDOW - 1, hours_in + STEP_WINDOW}) {
        SCOPED_TRACE("a pause at step " + std::to_string(paused_at));
        StepsMessage sent = some_steps(4);
        sent.first_step = hours_in;
        sent.acknowledged = hours_in - 2;
        sent.steps_played = hours_in + 4;
        sent.checked_step = hours_in - 10;
        sent.pause = PauseOrder{1, false, paused_at};
        Message message;
        ASSERT_EQ(read(written_steps(sent), &message, hours_in), READ_OK);
        EXPECT_EQ(message.steps.pause.at_step, paused_at);
        EXPECT_EQ(message.steps.first_step, hours_in);
    }
    StepsMessage ahead = some_steps(1);
    // One step beyond the furthest pause accepted above, measured from the default 1000, so
    // together the two fix the limit as inclusive.
    ahead.pause.at_step = 1000 + STEP_WINDOW + 1;
    Message message;
    EXPECT_EQ(read(written_steps(ahead), &message), READ_OUT_OF_BOUNDS) << "a pause far ahead";
}

TEST(Protocol, AHostingAnswerWithoutAPortOrNeitherOpenNorFullIsRefused)
{
    uint8_t data[MESSAGE_MAX];
    HostingMessage hosting = {0, true};
    Message message;
    EXPECT_EQ(read_message(data, write_hosting(&hosting, data), 0, &message), READ_OUT_OF_BOUNDS);
    // With a usable port the next refusal can come only from the flag changed below.
    hosting.port = DEFAULT_PORT;
    size_t size = write_hosting(&hosting, data);
    // The open flag is the last byte written; 2 is neither of its two values.
    data[size - 1] = 2;
    EXPECT_EQ(read_message(data, size, 0, &message), READ_OUT_OF_BOUNDS);
}

// The fuzzer starts from these: they must stay messages the game reads.
TEST(Protocol, TheFuzzersSeedsAreMessagesTheGameReads)
{
    int seeds = 0;
    for (const auto &file : std::filesystem::directory_iterator(DROMELKA_SOURCE_DIR "/tests/fuzz/corpus")) {
        std::ifstream in(file.path(), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function called data.
        Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Message message;
        // Seeds are read with the reader at step 1000, so a new seed that carries steps must keep
        // them near that number.
        EXPECT_EQ(read(data, &message), READ_OK) << file.path();
        seeds++;
    }
    // An empty directory would pass the loop without checking anything, so the count must be
    // asserted too.
    EXPECT_GE(seeds, 6);
}

// --- The checksum -----------------------------------------------------------

TEST(Checksum, EqualGamesAgreeAndAnyDifferenceShows)
{
    GameState game;
    reset_game(&game);
    GameState same = game;
    EXPECT_EQ(game_checksum(&game), game_checksum(&same));
    // Each copy gets its own change and is compared only with the untouched game. A change must
    // really alter the starting state: board[7][7] must not begin empty, and the two players must
    // not begin alike, or the checksums would rightly be equal.
    std::vector<GameState> changed(7, game);
    changed[0].board[7][7] = TILE_EMPTY;
    changed[1].players[RIGHT_SIDE].column--;
    changed[2].players[RIGHT_SIDE].row--;
    changed[3].players[LEFT_SIDE].angle = 1.57f;
    changed[4].players[LEFT_SIDE].flags = FLIP_VERTICAL;
    changed[5].players[LEFT_SIDE].score = 1;
    changed[6].players[RIGHT_SIDE] = game.players[LEFT_SIDE];
    for (size_t i = 0; i < changed.size(); i++)
        EXPECT_NE(game_checksum(&changed[i]), game_checksum(&game)) << "change " << i;
}

}  // namespace
