// BufferTest: the bounded read cursor.
#include "Base/Rtl/Buffer.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <stdint.h>

TEST(Buffer, SkipTable) {
    const u8 data[10] = {};
    const u8 * end    = data + sizeof(data);
    struct { size_t start, bytes; bool ok; } cases[] = {
        { 0, 0, true },     // an empty field at the start
        { 0, 4, true },
        { 0, 10, true },    // exactly to the end
        { 0, 11, false },   // one past the end
        { 6, 4, true },
        { 6, 5, false },
        { 10, 0, true },    // an empty field at the end
        { 10, 1, false },
        { 3, SIZE_MAX, false },          // a count that would wrap the pointer
        { 3, SIZE_MAX - 2, false },
    };
    for (auto & c : cases) {
        const u8 * cursor = data + c.start;
        const u8 * field  = BufferSkip(&cursor, end, c.bytes);
        if (c.ok) {
            EXPECT_EQ(data + c.start, field) << c.start << " " << c.bytes;
            EXPECT_EQ(data + c.start + c.bytes, cursor) << c.start << " " << c.bytes;
        }
        else {
            EXPECT_EQ(nullptr, field) << c.start << " " << c.bytes;
            EXPECT_EQ(data + c.start, cursor) << "a refused skip leaves the cursor";
        }
    }
}

TEST(Buffer, SkipReadsFieldsInOrder) {
    const u8 data[]   = { 1, 2, 3, 4, 5, 6, 7 };
    const u8 * cursor = data;
    const u8 * end    = data + sizeof(data);
    const u8 * a      = BufferSkip(&cursor, end, 2);
    const u8 * b      = BufferSkip(&cursor, end, 4);
    const u8 * c      = BufferSkip(&cursor, end, 2);   // only one byte is left
    ASSERT_TRUE(a && b);
    EXPECT_EQ(1, a[0]);
    EXPECT_EQ(3, b[0]);
    EXPECT_EQ(nullptr, c);
    EXPECT_EQ(7, *BufferSkip(&cursor, end, 1));
}
