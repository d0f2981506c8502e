/*
 * Checks that payload values own their contents: a change to a copy must not reach the original,
 * and a move must hand everything over. Byte buffers are taken through copy, move and assignment
 * at several sizes, and a create payload is put through the same steps with its nested record.
 */
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

#include <kestrova/replay/payload.h>
#include <kestrova/replay/payload_bytes.h>

namespace kestrova::replay {
namespace {

// Bytes 1, 2, 3 and so on, wrapping from 255 to 0 in the long case. The first byte is 1 for any n
// above zero, which the copy check relies on.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

// Sizes on both sides of the inline limit: copies are independent and moves keep the bytes.
TEST(PayloadBytes, CopiesAndMovesKeepTheBytesOnBothSidesOfTheInlineLimit) {
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, PayloadBytes::kInlineCapacity,
                                PayloadBytes::kInlineCapacity + 1, std::size_t{9000}}) {
        SCOPED_TRACE(n);
        const auto expected = counting(n);
        PayloadBytes original(expected);
        PayloadBytes copy = original;
        ASSERT_EQ(copy, original);
        if (n != 0) {
            // If the two shared storage, the original's first byte would change from 1 to 0xFF as
            // well. With n = 0 there is no byte to write.
            copy.data()[0] = 0xFF;
            EXPECT_EQ(original[0], 1);
        }
        PayloadBytes moved = std::move(original);
        EXPECT_TRUE(std::ranges::equal(moved, expected));
        EXPECT_TRUE(original.empty());
        // The target already holds more than the inline limit, so the assignments have to replace
        // existing contents, both shorter and longer.
        PayloadBytes target(counting(PayloadBytes::kInlineCapacity + 5));
        target = std::move(moved);
        EXPECT_TRUE(std::ranges::equal(target, expected));
        target = copy;
        EXPECT_EQ(target, copy);
    }
}

TEST(BoxedRecord, ReadsAsEmptyUntilWrittenAndCopiesDeeply) {
    CreatePayload a;
    // Read through a const reference, so an untouched record must answer without being written
    // first.
    EXPECT_FALSE(std::as_const(a).base_player_create->account_database_ids);
    a.base_player_create->account_database_ids = std::vector<std::uint64_t>{7, 8};
    CreatePayload b = a;
    b.base_player_create->account_database_ids->push_back(9);
    EXPECT_EQ(a.base_player_create->account_database_ids->size(), 2u);
    EXPECT_EQ(b.base_player_create->account_database_ids->size(), 3u);
    // The payload held two ids; the three it has now show that the move replaced them.
    a = std::move(b);
    EXPECT_EQ(a.base_player_create->account_database_ids->size(), 3u);
}

} // namespace
} // namespace kestrova::replay
