// Array: the growth policy and reallocation step that every TArray shares.
#include "Base/Rtl/Array.h"

unsigned ArrayCalcAlloc (unsigned newCount, unsigned oldAlloc, unsigned * chunk) {
    // 64-bit arithmetic: doubling or adding a chunk near the top of the
    // range must not wrap into a small allocation.
    u64 n = newCount;
    u64 a = oldAlloc;
    u64 k = *chunk;
    u64 result;
    if (!a) {
        // First allocation: exact, since many arrays never grow again.
        result = n;
    }
    else if (n >= (2 * a > k ? 2 * a : k)) {
        result = n;
    }
    else if (n < k) {
        result = n > 2 * a ? n : 2 * a;
    }
    else if (n < a + k) {
        if (n >= 16 * k) {
            k *= 2;
            if (k <= 0xFFFFFFFFu)
                *chunk = (unsigned)k;
        }
        result = a + k;
    }
    else {
        result = (n + k - 1) / k * k;
    }
    return result > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)result;
}

void * ArrayRealloc (void * storage, size_t bytes) {
    if (!bytes)
        return nullptr;
    // Growing in place avoids the copy when the block has free space behind it.
    if (storage) {
        if (void * result = MemRealloc(storage, bytes, MEM_INPLACE, __FILE__, __LINE__))
            return result;
    }
    return MemAlloc(bytes, 0, __FILE__, __LINE__);
}
