// CmpDelta: the delta method's encoding loop.
// Lazy choice between matches within the data and matches in the old data, with the cursor the decoder keeps.
#include "Base/Compress/CmpEncoder.h"
#include "Base/Rtl/Assert.h"

namespace {

// An old-data match this close to the previous one re-synchronises the
// cursor to its end; the decoder applies the same rule.
const i64 RESYNC_RANGE = CMP_MAX_OLD_LENGTH;

struct Pending {
    unsigned length;        // 0: nothing pending
    bool     old;
    unsigned distance;      // within the data
    unsigned oldPos;        // in the old data
};

} // namespace

void CCmpEncoder::EncodeDelta () {
    m_writer.Put(CMP_MIN_LENGTH - 1, 4);
    m_writer.Put(CMP_MIN_OLD_LENGTH - 1, 4);
    IndexOld();

    // Offsets are written relative to the cursor: the old position that lines
    // up with the next byte, so that unchanged data gives offset 0.
    i64     cursor  = 0;
    i64     lastOld = 0;
    Pending pending = {};
    unsigned pos = 0;
    while (pos < m_bytes) {
        if (m_writer.Overflowed())
            return;
        unsigned distance = 0, oldPos = 0;
        unsigned length    = FindMatch(pos, &distance);
        unsigned oldLength = FindOldMatch(pos, &oldPos);
        Pending  found     = {};
        if (length && length >= oldLength)
            found = { length, false, distance, 0 };
        else if (oldLength)
            found = { oldLength, true, 0, oldPos };

        if (pending.length) {
            if (pending.length >= found.length) {
                if (pending.old) {
                    i64 offset = (i64)pending.oldPos - cursor;
                    ASSERT(offset > -(i64)0x80000000 && offset < (i64)0x80000000);
                    AddOldMatch(pending.length, (i32)offset);
                    i64 jump = (i64)pending.oldPos - lastOld;
                    if (jump < 0)
                        jump = -jump;
                    cursor  = jump <= RESYNC_RANGE ? (i64)pending.oldPos + pending.length : cursor + pending.length;
                    lastOld = pending.oldPos;
                }
                else {
                    AddMatch(pending.length, pending.distance);
                    cursor += pending.length;
                }
                unsigned end = pos - 1 + pending.length;
                InsertRange(pos, end);
                pos            = end;
                pending.length = 0;
                continue;
            }
            AddLiteral(m_data[pos - 1]);
            ++cursor;
            pending = found;
        }
        else if (found.length) {
            pending = found;
        }
        else {
            AddLiteral(m_data[pos]);
            ++cursor;
        }
        InsertPos(pos);
        ++pos;
    }
    EmitBlock();
}
