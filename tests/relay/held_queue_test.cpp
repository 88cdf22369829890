// The queue of held copies on its own: the order they leave in and its two
// bounds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "held_queue.h"

namespace {

// Texts stand in for packets, so that a test varies only the due time and the bytes; direction and
// the argument after it stay fixed. The tests fill a queue through this helper, empty it with
// take_next_held, and check the order, the number kept and the byte total. The result is true
// where the queue took the copy and false where it refused.
bool hold_text(HeldQueue *queue, int64_t due_us, const std::string &text)
{
    return hold_packet(queue, due_us, UPSTREAM, 0,
                       reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

TEST(HeldQueue, GivesCopiesBackEarliestFirstAndTiesInTheOrderHeld)
{
    // Six texts of one byte stay far below both bounds, so no refusal can disturb the order.
    HeldQueue queue = make_held_queue(100, 1000);
    const struct {
        int64_t due_us;
        // The letters spell the expected order: a and b at 10, then c, d and e at 50, then f at
        // 90. Ties are held with others between them, so a heap that compared due times alone
        // could mix them up.
        const char *text;
    } HELD[] = {{50, "c"}, {10, "a"}, {50, "d"}, {90, "f"}, {10, "b"}, {50, "e"}};
    for (const auto &held : HELD)
        ASSERT_TRUE(hold_text(&queue, held.due_us, held.text));

    std::string order;
    // The count ends the loop even if the queue never ran empty; the check for nullptr below then
    // fails.
    for (int i = 0; i < 6 && next_held(queue); i++) {
        HeldPacket packet = take_next_held(&queue);
        order += std::string(packet.bytes.begin(), packet.bytes.end());
    }
    EXPECT_EQ(order, "abcdef");
    EXPECT_EQ(next_held(queue), nullptr);
    EXPECT_EQ(queue.bytes, 0u);
}

struct Bounds {
    const char *name;
    size_t max_packets;
    size_t max_bytes;
    size_t size;        // of each copy offered
    size_t offered;
    // The smaller of max_packets and max_bytes / size, rounded down: ByBytes gives 1000 / 300 = 3,
    // NoneFits 100 / 101 = 0.
    size_t kept;
};

class HeldQueueBounds : public testing::TestWithParam<Bounds> {};

TEST_P(HeldQueueBounds, RefuseWhatWouldPassEitherAndTakeMoreOnceThereIsRoom)
{
    const Bounds &bounds = GetParam();
    HeldQueue queue = make_held_queue(bounds.max_packets, bounds.max_bytes);
    std::string bytes(bounds.size, 'x');
    size_t kept = 0;
    for (size_t i = 0; i < bounds.offered; i++)
        kept += hold_text(&queue, int64_t(i), bytes);
    EXPECT_EQ(kept, bounds.kept);
    EXPECT_EQ(queue.heap.size(), bounds.kept);
    EXPECT_LE(queue.bytes, bounds.max_bytes);

    // One out makes room for one in.
    if (kept > 0) {
        // In ByBytes the total goes from 900 to 600 and back to 900; one more would make 1200,
        // past 1000, and is refused.
        take_next_held(&queue);
        EXPECT_TRUE(hold_text(&queue, 0, bytes));
        EXPECT_FALSE(hold_text(&queue, 0, bytes));
    }
}

// ByBothAtOnce fills to exactly 900 of 900 bytes, so a copy that just reaches the bound must still
// be taken.
INSTANTIATE_TEST_SUITE_P(CountsAndBytes, HeldQueueBounds,
                         testing::Values(Bounds{"ByCount", 4, 1 << 20, 10, 10, 4},
                                         Bounds{"ByBytes", 100, 1000, 300, 10, 3},
                                         Bounds{"ByBothAtOnce", 3, 900, 300, 10, 3},
                                         Bounds{"NoneFits", 10, 100, 101, 5, 0}),
                         CaseName());

} // namespace
