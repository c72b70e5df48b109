// OsInputBuffer: the queue of window messages for the event engine, and its per-frame flush.
#include "Base/Os/Win32/OsInputInt.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Os/Win32/Win32ForTest.h"

//============================================================================
// COsInputMsgBuffer
//
// One contiguous byte array reused from frame to frame. Reading advances a
// position; the flush, once per presented frame, drops what was read and
// whatever was already queued at the flush before the previous one, so an
// unread message lives through two flushes and not through a third: input
// that no turn reads (a context that is not running) does not pile up.
//============================================================================
class COsInputMsgBuffer {
public:
    // Grows a frame's worth of messages at a time; the storage is kept from frame to frame.
    COsInputMsgBuffer () : m_bytes(64 * sizeof(OsInputMsg)), m_size(0), m_readPos(0), m_closePos(-1), m_toggle(0) {
        m_flushCount[0] = m_flushCount[1] = 0;
    }

    void Append (const void * record, unsigned size) {
        ASSERT(size);
        ASSERT(!m_size || (size == m_size));
        m_size = size;
        if (((const OsInputMsg *)record)->message == WM_CLOSE)
            m_closePos = (int)m_bytes.Count();
        m_bytes.Append((const u8 *)record, size);
    }

    bool Read (void * record, unsigned size) {
        ASSERT(!m_size || (size == m_size));
        if (m_bytes.Count() - m_readPos < size)
            return false;
        MemCopy(record, m_bytes.Data() + m_readPos, size);
        // The WM_CLOSE read is carried out by its reader; a later flush must
        // not destroy the window a second time.
        if (m_closePos == (int)m_readPos)
            m_closePos = -1;
        m_readPos += size;
        if (m_readPos == m_bytes.Count())
            ResetPositions();
        return true;
    }

    // True when the cut reached the queued WM_CLOSE, which the caller then carries out.
    bool Flush () {
        m_toggle ^= 1;
        unsigned cut = m_flushCount[m_toggle];
        if (cut < m_readPos)
            cut = m_readPos;
        m_flushCount[m_toggle] = m_bytes.Count();
        if (!cut)
            return false;

        // Unread messages lose their payloads with them; read ones have
        // already passed theirs on or freed them.
        FreePayloads(m_readPos, cut);

        m_bytes.DeleteRange(0, cut);
        m_readPos       = Lower(m_readPos, cut);
        m_flushCount[0] = Lower(m_flushCount[0], cut);
        m_flushCount[1] = Lower(m_flushCount[1], cut);
        // The WM_CLOSE is gone only when it lay before the cut; one that
        // begins at the cut is still there to be read.
        if (m_closePos >= 0 && (unsigned)m_closePos < cut) {
            m_closePos = -1;
            return true;
        }
        if (m_closePos >= 0)
            m_closePos -= (int)cut;
        return false;
    }

    void Clear () {
        FreePayloads(m_readPos, m_bytes.Count());
        ResetPositions();
        m_flushCount[0] = m_flushCount[1] = 0;
    }

    unsigned Queued () const { return m_bytes.Count() - m_readPos; }

private:
    TArray<u8> m_bytes;
    unsigned   m_size;           // record size, fixed by the first append
    unsigned   m_readPos;
    int        m_closePos;       // byte position of the queued WM_CLOSE, -1 when none
    unsigned   m_flushCount[2];  // counts at the last two flushes
    unsigned   m_toggle;         // which of the two the next flush overwrites

    static unsigned Lower (unsigned value, unsigned cut) { return value > cut ? value - cut : 0; }

    void ResetPositions () {
        m_bytes.Clear();
        m_closePos      = -1;
        m_readPos       = 0;
        m_flushCount[0] = m_flushCount[1] = 0;
    }

    void FreePayloads (unsigned from, unsigned to) {
        if (!m_size)
            return;
        for (unsigned pos = from; pos + m_size <= to; pos += m_size) {
            OsInputMsg msg;
            MemCopy(&msg, m_bytes.Data() + pos, sizeof(msg));
            if (msg.payload)
                MemFree(msg.payload);
        }
    }
};

static COsInputMsgBuffer s_buffer;

void OsInputBufferAppend (const OsInputMsg & msg) {
    s_buffer.Append(&msg, sizeof(msg));
}

bool OsInputBufferRead (OsInputMsg * msg) {
    return s_buffer.Read(msg, sizeof(*msg));
}

void OsInputBufferReset () {
    s_buffer.Clear();
}

unsigned OsInputQueuedBytesForTest () {
    return s_buffer.Queued();
}

bool OsInputPostMessage (const OsInputMsg & msg) {
    OsInputBufferAppend(msg);
    return true;
}

void OsInputFlushQueue (OsWindowHandle window) {
    if (s_buffer.Flush())
        DestroyWindow(window);
}
