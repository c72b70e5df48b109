// CmpEncode: CmpCompress, the encoder's block buffer and writer, and the dictionary method's loop.
#include "Base/Compress/Cmp.h"
#include "Base/Compress/CmpEncoder.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

namespace {

#define MIN_LENGTH CMP_MIN_LENGTH

enum {
    INITIAL_SYMBOLS     = 16384,
    INITIAL_DISTANCES   = 6144,
    DISTANCE_CHUNK      = 4096,
    // A block is cut at a multiple of CMP_BLOCK_UNIT symbols when its matches
    // grow fast: the data is changing character and fresh tables pay off.
    SPLIT_THRESHOLD     = 5119,
    OLD_SYMBOL_BASE     = 512,      // symbol buffer: old-data match = 512 + length value
    MIN_STREAM_SAVING   = 4,        // a stream must save at least a word over raw storage
};

// Length value (length - minimum) to length code: the largest code whose base does not exceed it.
constexpr struct LengthCodes {
    u8 code[CMP_MAX_LENGTH_VALUE + 1];
    constexpr LengthCodes () : code() {
        unsigned c = 0;
        for (unsigned value = 0; value <= CMP_MAX_LENGTH_VALUE; ++value) {
            while (c + 1 < CMP_LENGTH_CODES && g_cmpLengthBase[c + 1] <= value)
                ++c;
            code[value] = (u8)c;
        }
    }
} s_lengthCodes;
const u8 (&s_codeLength)[CMP_MAX_LENGTH_VALUE + 1] = s_lengthCodes.code;


} // namespace

//============================================================================
// Encoder state
//============================================================================
CCmpEncoder::CCmpEncoder (u8 * output, unsigned limitBytes, const u8 * data, unsigned bytes,
                          const u8 * old, unsigned oldBytes)
    : m_writer(output, limitBytes), m_data(data), m_bytes(bytes), m_old(old), m_oldBytes(oldBytes),
      m_delta(old != nullptr), m_blockMatches(0), m_lastMatches(0), m_oldHead(nullptr), m_oldPrev(nullptr) {
    m_symbols.Resize(INITIAL_SYMBOLS, 0);
    m_distances.SetChunk(DISTANCE_CHUNK);
    m_distances.Resize(INITIAL_DISTANCES, 0);
    if (m_delta)
        m_offsets.Resize(INITIAL_DISTANCES, 0);
    memset(m_litFreq, 0, sizeof(m_litFreq));
    memset(m_distWindowFreq, 0, sizeof(m_distWindowFreq));
    memset(m_distDeltaFreq, 0, sizeof(m_distDeltaFreq));

    m_head = (i32 *)MEM_ALLOC(CMP_HASH_SIZE * sizeof(i32));
    m_prev = (i32 *)MEM_ALLOC(CMP_WINDOW_BYTES * sizeof(i32));
    for (unsigned i = 0; i < CMP_HASH_SIZE; ++i)
        m_head[i] = CMP_HASH_NONE;
    if (m_delta) {
        m_oldHead = (i32 *)MEM_ALLOC(CMP_OLD_HASH_SIZE * sizeof(i32));
        m_oldPrev = (i32 *)MEM_ALLOC((oldBytes ? oldBytes : 1) * sizeof(i32));
    }
}

CCmpEncoder::~CCmpEncoder () {
    MemFree(m_head);
    MemFree(m_prev);
    if (m_oldHead) {
        MemFree(m_oldHead);
        MemFree(m_oldPrev);
    }
}

//============================================================================
// Block buffer
//============================================================================
void CCmpEncoder::AddLiteral (u8 byte) {
    m_symbols.Add(byte);
    ++m_litFreq[byte];
    EndSymbol();
}

void CCmpEncoder::AddMatch (unsigned spanLength, unsigned distance) {
    ASSERT(!spanLength || (spanLength >= MIN_LENGTH));
    unsigned length = spanLength - MIN_LENGTH;
    ASSERT(length < arrsize(s_codeLength));
    m_symbols.Add((u16)(CMP_LITERALS + length));
    ++m_litFreq[CMP_WINDOW_LENGTH_BASE + s_codeLength[length]];
    unsigned distCode = CmpClassOf(distance - 1);
    ASSERT(distCode < arrsize(m_distWindowFreq));
    ++m_distWindowFreq[distCode];
    m_distances.Add((u16)(distance - 1));
    ++m_blockMatches;
    EndSymbol();
}

void CCmpEncoder::AddOldMatch (unsigned spanLength, i32 offset) {
    unsigned length = spanLength - CMP_MIN_OLD_LENGTH;
    ASSERT(length < arrsize(s_codeLength));
    m_symbols.Add((u16)(OLD_SYMBOL_BASE + length));
    ++m_litFreq[CMP_DELTA_LENGTH_BASE + s_codeLength[length]];
    // A zero offset counts as negative.
    u32      magnitude = offset > 0 ? (u32)offset : (u32)-(i64)offset;
    unsigned distCode  = 2 * CmpClassOf(magnitude) + (offset <= 0);
    ASSERT(distCode < arrsize(m_distDeltaFreq));
    ++m_distDeltaFreq[distCode];
    m_offsets.Add(offset);
    ++m_blockMatches;
    EndSymbol();
}

void CCmpEncoder::EndSymbol () {
    unsigned count = m_symbols.Count();
    if (count % CMP_BLOCK_UNIT)
        return;
    if (count == CMP_MAX_BLOCK_SYMBOLS || 2 * m_blockMatches - m_lastMatches > SPLIT_THRESHOLD)
        EmitBlock();
    else
        m_lastMatches = m_blockMatches;
}

void CCmpEncoder::EmitBlock () {
    unsigned symbolCount = m_symbols.Count();
    if (!symbolCount)
        return;

    u8       litLength[CMP_DELTA_SYMBOLS], distLength[CMP_DIST_SYMBOLS], posLength[CMP_POS_SYMBOLS];
    u32      litCode[CMP_DELTA_SYMBOLS], distCode[CMP_DIST_SYMBOLS], posCode[CMP_POS_SYMBOLS];
    unsigned litCount = CmpBuildLengths(m_litFreq, m_delta ? CMP_DELTA_SYMBOLS : CMP_WINDOW_SYMBOLS, litLength);
    CmpAssignCodes(litLength, litCount, litCode);
    CmpWriteTable(&m_writer, litLength, litCount);
    unsigned distCount = CmpBuildLengths(m_distWindowFreq, CMP_DIST_SYMBOLS, distLength);
    CmpAssignCodes(distLength, distCount, distCode);
    CmpWriteTable(&m_writer, distLength, distCount);
    if (m_delta) {
        unsigned posCount = CmpBuildLengths(m_distDeltaFreq, CMP_POS_SYMBOLS, posLength);
        CmpAssignCodes(posLength, posCount, posCode);
        CmpWriteTable(&m_writer, posLength, posCount);
    }

    unsigned totalCode = (symbolCount + CMP_BLOCK_UNIT - 1) / CMP_BLOCK_UNIT - 1;
    ASSERT(totalCode < 0x10);
    m_writer.Put(totalCode, 4);

    const u16 * distance = m_distances.Data();
    const i32 * offset   = m_offsets.Data();
    for (u16 symbol : m_symbols) {
        if (symbol < CMP_LITERALS) {
            m_writer.Put(litCode[symbol], litLength[symbol]);
            continue;
        }
        bool     old   = symbol >= OLD_SYMBOL_BASE;
        unsigned value = symbol - (old ? (unsigned)OLD_SYMBOL_BASE : (unsigned)CMP_LITERALS);
        unsigned code  = s_codeLength[value];
        unsigned lit   = (old ? (unsigned)CMP_DELTA_LENGTH_BASE : (unsigned)CMP_WINDOW_LENGTH_BASE) + code;
        m_writer.Put(litCode[lit], litLength[lit]);
        m_writer.Put(value - g_cmpLengthBase[code], g_cmpLengthExtra[code]);
        if (!old) {
            u32      v = *distance++;
            unsigned c = CmpClassOf(v);
            m_writer.Put(distCode[c], distLength[c]);
            m_writer.Put(v - CmpClassBase(c), CmpClassExtra(c));
        }
        else {
            i32      o         = *offset++;
            u32      magnitude = o > 0 ? (u32)o : (u32)-(i64)o;
            unsigned c         = CmpClassOf(magnitude);
            unsigned s         = 2 * c + (o <= 0);
            m_writer.Put(posCode[s], posLength[s]);
            m_writer.Put(magnitude - CmpClassBase(c), CmpClassExtra(c));
        }
    }

    m_symbols.Clear();
    m_distances.Clear();
    m_offsets.Clear();
    memset(m_litFreq, 0, sizeof(m_litFreq));
    memset(m_distWindowFreq, 0, sizeof(m_distWindowFreq));
    memset(m_distDeltaFreq, 0, sizeof(m_distDeltaFreq));
    m_blockMatches = 0;
    m_lastMatches  = 0;
}

//============================================================================
// Dictionary method
//============================================================================
void CCmpEncoder::EncodeWindow () {
    m_writer.Put(CMP_MIN_LENGTH - 1, 4);

    // Lazy matching: a match found at one position is held back while the
    // next position is searched, and loses to a strictly longer match there.
    unsigned pendingLength = 0, pendingDistance = 0;
    unsigned pos = 0;
    while (pos < m_bytes) {
        // Once the stream outgrows the source it will be stored raw.
        if (m_writer.Overflowed())
            return;
        unsigned distance = 0;
        unsigned length   = FindMatch(pos, &distance);
        if (pendingLength) {
            if (pendingLength >= length) {
                AddMatch(pendingLength, pendingDistance);
                unsigned end = pos - 1 + pendingLength;
                InsertRange(pos, end);
                pos           = end;
                pendingLength = 0;
                continue;
            }
            AddLiteral(m_data[pos - 1]);
            pendingLength   = length;
            pendingDistance = distance;
        }
        else if (length) {
            pendingLength   = length;
            pendingDistance = distance;
        }
        else {
            AddLiteral(m_data[pos]);
        }
        InsertPos(pos);
        ++pos;
    }
    EmitBlock();
}

//============================================================================
// CmpCompress
//============================================================================
void CmpCompress (
    void *       output,
    unsigned *   outputBytes,
    const void * source,
    unsigned     sourceBytes,
    const void * oldSourceData,
    unsigned     oldSourceBytes,
    unsigned     flags
) {
    ASSERT(!flags);
    ASSERT(oldSourceData || !oldSourceBytes);
    ASSERT(sourceBytes <= CMP_MAX_SOURCE_BYTES);
    ASSERT(oldSourceBytes <= CMP_MAX_SOURCE_BYTES);
    ASSERT_TEXT(!CmpOverlaps(output, sourceBytes, source, sourceBytes), "output overlaps source");
    ASSERT_TEXT(!CmpOverlaps(output, sourceBytes, oldSourceData, oldSourceBytes), "output overlaps oldSourceData");
    ASSERT_TEXT(!CmpOverlaps(source, sourceBytes, oldSourceData, oldSourceBytes), "source overlaps oldSourceData");

    // A stream is whole words and must save one over raw storage, so it can
    // only win for sources of two words or more.
    if (sourceBytes >= 2 * MIN_STREAM_SAVING) {
        bool delta = oldSourceData && (u64)oldSourceBytes * 2 >= sourceBytes &&
                     (u64)sourceBytes * 2 >= oldSourceBytes;
        CCmpEncoder encoder((u8 *)output, sourceBytes & ~3u, (const u8 *)source, sourceBytes,
                            delta ? (const u8 *)oldSourceData : nullptr, delta ? oldSourceBytes : 0);
        if (delta) {
            encoder.m_writer.Put(CMP_METHOD_DELTA, 4);
            encoder.EncodeDelta();
        }
        else {
            encoder.m_writer.Put(CMP_METHOD_WINDOW, 4);
            encoder.EncodeWindow();
        }
        encoder.m_writer.Flush();
        if (!encoder.m_writer.Overflowed() && encoder.m_writer.Bytes() + MIN_STREAM_SAVING <= sourceBytes) {
            *outputBytes = encoder.m_writer.Bytes();
            ASSERT(*outputBytes <= sourceBytes);
            return;
        }
    }

    if (sourceBytes)
        MemCopy(output, source, sourceBytes);
    *outputBytes = sourceBytes;
    ASSERT(*outputBytes <= sourceBytes);
}
