/*
 * Turns messages into bytes and back, and hashes the game state so that two machines can compare
 * it. Each writer runs begin, then its fields, then finish, which fills in the length. Reading
 * goes the other way through read_message: size, mark, header, kind and version are settled before
 * read_body picks the layout. Writers and readers must keep the same field order and widths, since
 * nothing in the bytes names a field.
 */
#include "network/protocol.h"

#include <cstring>

// A game message: kind, version, the whole length, then its body. A plain
// datagram has the mark before that. Numbers are big-endian.
constexpr size_t HEADER = 4;
static const uint8_t MARK[4] = {'D', 'R', 'M', 'K'};

// The body of a steps message without its commands.
constexpr size_t STEPS_FIXED = 4 + 1 + 4 + 4 + 2 + 4 + 4 + 2 + 1 + 4 + 4 + 4;

// A command in a byte: the moves, and the restart above them.
constexpr uint8_t RESTART_BIT = 1 << 4;

struct Writer {
    uint8_t *out;
    size_t at;
};

// Nothing here checks for room: the buffer handed to a writer must hold the whole message, for
// which MESSAGE_MAX bytes are enough.
static void put8(Writer *w, unsigned value)
{
    w->out[w->at++] = (uint8_t)value;
}

static void put16(Writer *w, unsigned value)
{
    put8(w, value >> 8);
    put8(w, value);
}

static void put32(Writer *w, uint32_t value)
{
    put16(w, value >> 16);
    put16(w, value & 0xffff);
}

// A step that may be none (-1), as one more than itself.
static void put_step(Writer *w, long step)
{
    // So -1 goes out as 0 and step 0 as 1; the reader must know which fields are shifted this way,
    // as the bytes don't show it.
    put32(w, (uint32_t)(step + 1));
}

// The length stays zero until finish patches it, so a message must not be sent before finish has
// run.
static Writer begin(uint8_t *out, bool plain, MessageKind kind)
{
    Writer w = {out, 0};
    if (plain)
        for (uint8_t byte : MARK)
            put8(&w, byte);
    put8(&w, kind);
    put8(&w, PROTOCOL_VERSION);
    put16(&w, 0);  // the length, once known
    return w;
}

// The header's length leaves out the mark, while the returned size includes it: a looking datagram
// says 4 in its header but 8 bytes are to be sent.
static size_t finish(Writer *w, bool plain)
{
    size_t start = plain ? sizeof MARK : 0;
    size_t length = w->at - start;
    w->out[start + 2] = (uint8_t)(length >> 8);
    w->out[start + 3] = (uint8_t)length;
    return w->at;
}

// The fixed body takes 38 bytes, so with the header and 32 commands the longest message is 74
// bytes, within MESSAGE_MAX.
size_t write_steps(const StepsMessage *steps, uint8_t *out)
{
    Writer w = begin(out, false, MESSAGE_STEPS);
    // The same clamped count drives both the count byte and the loop, so the length the reader
    // works out from it matches what was written.
    int count = steps->count < 0 ? 0 : steps->count > COMMANDS_MAX ? COMMANDS_MAX : steps->count;
    put32(&w, (uint32_t)steps->first_step);
    put8(&w, count);
    for (int i = 0; i < count; i++) {
        const SeatCommand &command = steps->commands[i];
        put8(&w, (command.moves & ALL_MOVES) | (command.restart ? RESTART_BIT : 0));
    }
    put_step(&w, steps->acknowledged);
    put32(&w, (uint32_t)steps->steps_played);
    // Clamped rather than cut to 16 bits: after a stall of 70000 ms the other machine reads 65535,
    // not 4464.
    put16(&w, (unsigned)(steps->since_step_ms < 0 ? 0 : steps->since_step_ms > 0xffff ? 0xffff : steps->since_step_ms));
    put_step(&w, steps->checked_step);
    put32(&w, steps->checksum);
    // Only the low 16 bits travel, so the number read on the other side wraps after 65535.
    put16(&w, (unsigned)steps->pause.number & 0xffff);
    put8(&w, steps->pause.paused);
    put32(&w, (uint32_t)steps->pause.at_step);
    put32(&w, steps->sent_ms);
    put32(&w, steps->echo_ms);
    return finish(&w, false);
}

size_t write_bye(uint8_t *out)
{
    Writer w = begin(out, false, MESSAGE_BYE);
    return finish(&w, false);
}

size_t write_desync(long step, uint8_t *out)
{
    Writer w = begin(out, false, MESSAGE_DESYNC);
    put32(&w, (uint32_t)step);
    return finish(&w, false);
}

size_t write_looking(uint8_t *out)
{
    Writer w = begin(out, true, MESSAGE_LOOKING);
    return finish(&w, true);
}

size_t write_hosting(const HostingMessage *hosting, uint8_t *out)
{
    Writer w = begin(out, true, MESSAGE_HOSTING);
    put16(&w, (unsigned)hosting->port);
    put8(&w, hosting->open);
    return finish(&w, true);
}

size_t write_full(uint8_t *out)
{
    Writer w = begin(out, true, MESSAGE_FULL);
    return finish(&w, true);
}

size_t write_over(uint8_t *out)
{
    Writer w = begin(out, true, MESSAGE_OVER);
    return finish(&w, true);
}

size_t write_version_probe(int version, uint8_t *out)
{
    Writer w = begin(out, false, MESSAGE_BYE);
    // The version is the second header byte; this index holds because a message without the mark
    // starts at out[0].
    out[1] = (uint8_t)version;
    return finish(&w, false);
}

bool is_plain_datagram(const uint8_t *data, size_t size)
{
    return size >= sizeof MARK && memcmp(data, MARK, sizeof MARK) == 0;
}

// --- Reading ----------------------------------------------------------------------

struct Reader {
    const uint8_t *in;
    size_t at, size;
};

// Every read is within the size, which the reader checked against the
// header before it reads the body.
static unsigned get8(Reader *r)
{
    return r->in[r->at++];
}

static unsigned get16(Reader *r)
{
    unsigned high = get8(r);
    // The high byte is read in a statement of its own, because C++ does not fix the order in which
    // the two sides of | are evaluated. get32 does the same.
    return high << 8 | get8(r);
}

static uint32_t get32(Reader *r)
{
    uint32_t high = get16(r);
    return high << 16 | get16(r);
}

// A step number as sent, from `earliest` to the window's end around `near`;
// false when outside.
static bool get_step_from(Reader *r, long near, long earliest, bool may_be_none, long *step)
{
    uint32_t value = get32(r);
    if (may_be_none) {
        // None is accepted before the window is looked at, so it is valid at any point of the
        // game.
        if (value == 0) {
            *step = -1;
            return true;
        }
        value--;
    }
    *step = (long)value;
    // With near at 5000 and the usual earliest of 3976, steps 3976 to 6024 pass, both ends
    // included.
    return *step >= earliest && *step <= near + STEP_WINDOW;
}

// A step number as sent, in the window around `near`.
static bool get_step(Reader *r, long near, bool may_be_none, long *step)
{
    return get_step_from(r, near, near - STEP_WINDOW, may_be_none, step);
}

static bool get_command(Reader *r, SeatCommand *command)
{
    unsigned byte = get8(r);
    // A bit that is neither a move nor the restart refuses the command, so no unknown flag reaches
    // the game.
    if (byte & ~(ALL_MOVES | RESTART_BIT))
        return false;
    *command = SeatCommand{byte & ALL_MOVES, (byte & RESTART_BIT) != 0};
    return true;
}

static ReadResult read_steps(Reader *r, long near, StepsMessage *steps)
{
    size_t body = r->size - r->at;
    // Secures the fixed fields before the first read; the command bytes are secured by the exact
    // length check below.
    if (body < STEPS_FIXED)
        return READ_MALFORMED;
    // A number out of bounds only clears ok and reading goes on, so on failure the message is left
    // partly filled and its content must not be used.
    bool ok = get_step(r, near, false, &steps->first_step);
    steps->count = (int)get8(r);
    // Must come before the loop, which would otherwise write past the commands array. The length
    // test after it is exact: 3 commands need a body of 41 bytes.
    if (steps->count > COMMANDS_MAX)
        return READ_OUT_OF_BOUNDS;
    if (body != STEPS_FIXED + (size_t)steps->count)
        return READ_MALFORMED;
    for (int i = 0; i < steps->count; i++)
        ok &= get_command(r, &steps->commands[i]);
    ok &= get_step(r, near, true, &steps->acknowledged);
    ok &= get_step(r, near, false, &steps->steps_played);
    steps->since_step_ms = (int)get16(r);
    ok &= get_step(r, near, true, &steps->checked_step);
    steps->checksum = get32(r);
    steps->pause.number = (int)get16(r);
    unsigned paused = get8(r);
    // Any byte other than 0 or 1 is refused just below, so a paused flag has one encoding for each
    // value.
    steps->pause.paused = paused == 1;
    ok &= paused <= 1;
    ok &= get_step_from(r, near, 0, false, &steps->pause.at_step);
    steps->sent_ms = get32(r);
    steps->echo_ms = get32(r);
    return ok ? READ_OK : READ_OUT_OF_BOUNDS;
}

static ReadResult read_body(Reader *r, long near, Message *message)
{
    size_t body = r->size - r->at;
    switch (message->kind) {
    case MESSAGE_STEPS:
        return read_steps(r, near, &message->steps);
    case MESSAGE_BYE:
    case MESSAGE_LOOKING:
    case MESSAGE_FULL:
    case MESSAGE_OVER:
        return body == 0 ? READ_OK : READ_MALFORMED;
    case MESSAGE_DESYNC:
        if (body != 4)
            return READ_MALFORMED;
        return get_step(r, near, false, &message->desync_step) ? READ_OK : READ_OUT_OF_BOUNDS;
    case MESSAGE_HOSTING:
        if (body != 3)
            return READ_MALFORMED;
    {
        message->hosting.port = (int)get16(r);
        unsigned open = get8(r);
        message->hosting.open = open == 1;
        return message->hosting.port > 0 && open <= 1 ? READ_OK : READ_OUT_OF_BOUNDS;
    }
    }
    return READ_UNKNOWN;
}

static bool plain_kind(int kind)
{
    return kind == MESSAGE_LOOKING || kind == MESSAGE_HOSTING || kind == MESSAGE_FULL ||
           kind == MESSAGE_OVER;
}

static bool game_kind(int kind)
{
    return kind == MESSAGE_STEPS || kind == MESSAGE_BYE || kind == MESSAGE_DESYNC;
}

ReadResult read_message(const uint8_t *data, size_t size, long near, Message *message)
{
    // Comes first, so an overlong datagram leaves *message untouched.
    if (size > MESSAGE_MAX)
        return READ_TOO_LONG;
    *message = Message{};
    bool plain = is_plain_datagram(data, size);
    Reader r = {data, plain ? sizeof MARK : 0, size};
    // The subtraction cannot wrap: r.at is 4 only when the mark was found, which takes at least 4
    // bytes.
    if (size - r.at < HEADER)
        return READ_MALFORMED;
    int kind = (int)get8(&r);
    message->version = (int)get8(&r);
    size_t length = get16(&r);
    if (length != size - (plain ? sizeof MARK : 0))
        return READ_MALFORMED;
    // The kind must fit the way it came: a steps message behind the mark is unknown, and so is a
    // looking message without it.
    if (plain ? !plain_kind(kind) : !game_kind(kind))
        return READ_UNKNOWN;
    message->kind = (MessageKind)kind;
    // The body is left unread here, since another version may lay it out differently.
    if (message->version != PROTOCOL_VERSION)
        return READ_OTHER_VERSION;
    return read_body(&r, near, message);
}

// Covers the board and each player's column, row, angle, flags and score. A field added to the
// game state goes uncompared until it is mixed in here, and the mixing order is part of the
// result, so both machines must share it.
uint32_t game_checksum(const GameState *game)
{
    // Field by field, in a fixed byte order, so that no padding and no
    // machine's byte order can make two equal games differ.
    uint32_t hash = 2166136261u;
    // Takes the value's low byte first by shifting, whatever the machine's own order.
    auto mix = [&hash](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; i++) {
            hash ^= (value >> (8 * i)) & 0xff;
            hash *= 16777619u;
        }
    };
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            mix((uint16_t)game->board[r][c], 2);
    for (const Player &player : game->players) {
        uint32_t angle;
        // Copies the angle's bits instead of converting its value, so even a difference in the
        // last bit changes the checksum.
        memcpy(&angle, &player.angle, sizeof angle);
        mix((uint32_t)player.column, 4);
        mix((uint32_t)player.row, 4);
        mix(angle, 4);
        mix((uint32_t)player.flags, 4);
        mix((uint32_t)player.score, 4);
    }
    return hash;
}
