// Buffer: the bounded read cursor.
#include "Base/Rtl/Buffer.h"

#include "Base/Rtl/Assert.h"

const u8 * BufferSkip (const u8 ** cursor, const u8 * end, size_t bytes) {
    ASSERT(cursor && *cursor <= end);
    const u8 * position = *cursor;
    // Compared as a remainder so that a huge count cannot wrap the pointer.
    if (bytes > (size_t)(end - position))
        return nullptr;
    *cursor = position + bytes;
    return position;
}
