// The fuzzer's target: any bytes, as a datagram that reached the game's
// port, read by the game's message reader with the reader at a few steps.
// Besides the sanitizers' findings, a message it reads must write back to
// the very bytes it was read from: a reader that took more or other than
// the writer puts, or the other way round, is a fault too.

#include <cstdlib>
#include <cstring>

#include "network/protocol.h"

static size_t write_again(const Message &message, uint8_t *out)
{
    switch (message.kind) {
    case MESSAGE_STEPS: return write_steps(&message.steps, out);
    case MESSAGE_BYE: return write_bye(out);
    case MESSAGE_DESYNC: return write_desync(message.desync_step, out);
    case MESSAGE_LOOKING: return write_looking(out);
    case MESSAGE_HOSTING: return write_hosting(&message.hosting, out);
    case MESSAGE_FULL: return write_full(out);
    case MESSAGE_OVER: return write_over(out);
    }
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (long near : {0L, 1000L, 5L * STEP_WINDOW}) {
        Message message;
        if (read_message(data, size, near, &message) != READ_OK)
            continue;
        uint8_t again[MESSAGE_MAX];
        size_t length = write_again(message, again);
        if (length != size || memcmp(again, data, size) != 0)
            abort();
    }
    return 0;
}
