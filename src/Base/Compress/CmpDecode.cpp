// CmpDecode: CmpDecompress, the decoder of both stream methods.
// Its input comes from the archive and from servers, so every field is checked before it is used.
#include "Base/Compress/Cmp.h"
#include "Base/Compress/CmpFormat.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

#include <string.h>

namespace {

//============================================================================
// Bit reader: 32-bit little-endian words, most significant bit first. 64 bits
// are held so that any field of up to 32 bits is read without a loop; past the
// last whole word the stream reads as zero bits.
//============================================================================
class CBitReader {
public:
    CBitReader (const u8 * data, unsigned bytes)
        : m_next(data), m_end(data + (bytes & ~3u)) {
        m_buffer = (u64)NextWord() << 32;
        m_buffer |= NextWord();
        m_avail = 64;
    }

    u32 Peek32 () const { return (u32)(m_buffer >> 32); }

    void Skip (unsigned bits) {
        m_buffer <<= bits;
        m_avail -= bits;
        if (m_avail < 32) {
            m_buffer |= (u64)NextWord() << (32 - m_avail);
            m_avail += 32;
        }
    }

    u32 Get (unsigned bits) {
        if (!bits)
            return 0;
        u32 value = (u32)(m_buffer >> (64 - bits));
        Skip(bits);
        return value;
    }

private:
    u32 NextWord () {
        if (m_next == m_end)
            return 0;
        u32 word = (u32)m_next[0] | ((u32)m_next[1] << 8) | ((u32)m_next[2] << 16) | ((u32)m_next[3] << 24);
        m_next += 4;
        return word;
    }

    const u8 * m_next;
    const u8 * m_end;
    u64        m_buffer;    // the next m_avail bits, left-aligned
    unsigned   m_avail;     // at least 32 between calls
};

//============================================================================
// Decoding table of one code. Codes are canonical with inverted bits, so the
// decoder inverts the next 32 bits and searches the canonical code space,
// where the codes of each length form one contiguous range above the shorter
// ones.
//============================================================================
enum {
    FAST_BITS       = 8,
    FAST_SYMBOL     = 0x1FF,
    FAST_SHIFT      = 9,
    FAST_LONG       = (FAST_BITS + 1) << FAST_SHIFT,    // | the shortest length a code with these bits can have
    FAST_NONE       = (FAST_BITS + 2) << FAST_SHIFT,    // no code starts with these bits
};

struct CDecodeTable {
    // Entry: (code length << 9) | symbol for codes of up to 8 bits (a zero-bit
    // code included), FAST_LONG | first length to try, or FAST_NONE; indexed
    // by the next 8 bits, inverted.
    u16      fast[1 << FAST_BITS];
    u64      first[CMP_MAX_CODE_BITS + 1];     // lowest code of each length, left-aligned to 32 bits
    u64      limit[CMP_MAX_CODE_BITS + 1];     // end of that length's codes, left-aligned
    u16      index[CMP_MAX_CODE_BITS + 1];     // position of that length's first symbol in sorted[]
    unsigned maxBits;
    u16      sorted[CMP_MAX_SYMBOLS];          // used symbols by length, then by number

    // Lengths of symbols 0..count - 1. False when the lengths over-subscribe the code space.
    bool Build (const u8 * lengths, unsigned count);

    // The next symbol, or -1 when the bits are no code of this table.
    int Decode (CBitReader * reader) const {
        u32      window = ~reader->Peek32();
        unsigned entry  = fast[window >> (32 - FAST_BITS)];
        unsigned bits   = entry >> FAST_SHIFT;
        if (bits <= FAST_BITS) {
            reader->Skip(bits);
            return (int)(entry & FAST_SYMBOL);
        }
        if (entry == FAST_NONE)
            return -1;
        for (bits = entry & FAST_SYMBOL; bits <= maxBits; ++bits) {
            if (window < limit[bits]) {
                unsigned symbol = sorted[index[bits] + (unsigned)((window - first[bits]) >> (32 - bits))];
                reader->Skip(bits);
                return (int)symbol;
            }
        }
        return -1;
    }
};

bool CDecodeTable::Build (const u8 * lengths, unsigned count) {
    unsigned lengthCount[CMP_MAX_CODE_BITS + 1] = {};
    for (unsigned s = 0; s < count; ++s)
        ++lengthCount[lengths[s]];

    maxBits = 0;
    if (lengthCount[0] == count) {
        // No code at all: an empty table decodes nothing, otherwise the highest
        // symbol is coded with zero bits.
        u16 entry = count ? (u16)(count - 1) : (u16)FAST_NONE;
        for (unsigned i = 0; i < arrsize(fast); ++i)
            fast[i] = entry;
        return true;
    }

    const u64 space = (u64)1 << 32;
    u64       next  = 0;
    unsigned  sortedCount = 0;
    first[0] = limit[0] = 0;
    index[0] = 0;
    for (unsigned bits = 1; bits <= CMP_MAX_CODE_BITS; ++bits) {
        first[bits] = next;
        index[bits] = (u16)sortedCount;
        next += (u64)lengthCount[bits] << (32 - bits);
        if (next > space)
            return false;
        limit[bits] = next;
        sortedCount += lengthCount[bits];
        if (lengthCount[bits])
            maxBits = bits;
    }

    u16 fill[CMP_MAX_CODE_BITS + 1];
    for (unsigned bits = 0; bits <= CMP_MAX_CODE_BITS; ++bits)
        fill[bits] = index[bits];
    for (unsigned s = 0; s < count; ++s)
        if (lengths[s])
            sorted[fill[lengths[s]]++] = (u16)s;

    for (unsigned prefix = 0; prefix < arrsize(fast); ++prefix) {
        u64 window = (u64)prefix << (32 - FAST_BITS);
        u16 entry  = FAST_NONE;
        if (window < next) {
            // Codes are contiguous in order of length: the first length whose
            // range ends above these bits is the shortest candidate.
            unsigned bits = 1;
            while (window >= limit[bits])
                ++bits;
            if (bits <= FAST_BITS) {
                unsigned symbol = sorted[index[bits] + (unsigned)((window - first[bits]) >> (32 - bits))];
                entry = (u16)((bits << FAST_SHIFT) | symbol);
            }
            else {
                entry = (u16)(FAST_LONG | bits);
            }
        }
        fast[prefix] = entry;
    }
    return true;
}

//============================================================================
// Stream decoding
//============================================================================
class CDecoder {
public:
    CDecoder (u8 * output, unsigned outputBytes, const u8 * stream, unsigned streamBytes,
              const u8 * old, unsigned oldBytes)
        : m_reader(stream, streamBytes), m_start(output), m_end(output + outputBytes),
          m_old(old), m_oldBytes(oldBytes) {
        u8 entryLengths[CMP_ENTRY_SYMBOLS];
        memcpy(entryLengths, g_cmpEntryCode.bits, sizeof(entryLengths));
        m_entryTable.Build(entryLengths, CMP_ENTRY_SYMBOLS);
    }

    bool Decode ();

private:
    bool ReadTable (CDecodeTable * table, unsigned alphabet);
    template <bool DELTA>
    bool DecodeBlocks (unsigned minLength, unsigned minOldLength);
    unsigned ReadLengthValue (unsigned code) {
        // The alphabets' sizes keep the code below CMP_LENGTH_CODES.
        return g_cmpLengthBase[code] + m_reader.Get(g_cmpLengthExtra[code]);
    }

    CBitReader   m_reader;
    u8 *         m_start;
    u8 *         m_end;
    const u8 *   m_old;
    unsigned     m_oldBytes;

    CDecodeTable m_entryTable;
    CDecodeTable m_litTable;
    CDecodeTable m_distTable;
    CDecodeTable m_posTable;
};

bool CDecoder::ReadTable (CDecodeTable * table, unsigned alphabet) {
    unsigned count = m_reader.Get(16);
    if (count > alphabet)
        return false;
    u8       lengths[CMP_MAX_SYMBOLS];
    unsigned symbol = count;
    while (symbol) {
        int entry = m_entryTable.Decode(&m_reader);
        if (entry < 0)
            return false;
        unsigned repeat = ((unsigned)entry >> 5) + 1;
        if (repeat > symbol)
            return false;
        u8 length = (u8)(entry & 31);
        for (; repeat; --repeat)
            lengths[--symbol] = length;
    }
    return table->Build(lengths, count);
}

template <bool DELTA>
bool CDecoder::DecodeBlocks (unsigned minLength, unsigned minOldLength) {
    u8 * out = m_start;
    // The position in the old data that lines up with the next output byte,
    // and where the previous old-data match started.
    i64 cursor  = 0;
    i64 lastOld = 0;
    const i64 resyncRange = (i64)minOldLength + CMP_MAX_LENGTH_VALUE;

    while (out < m_end) {
        if (!ReadTable(&m_litTable, DELTA ? CMP_DELTA_SYMBOLS : CMP_WINDOW_SYMBOLS))
            return false;
        if (!ReadTable(&m_distTable, CMP_DIST_SYMBOLS))
            return false;
        if (DELTA && !ReadTable(&m_posTable, CMP_POS_SYMBOLS))
            return false;
        unsigned symbols = (m_reader.Get(4) + 1) * CMP_BLOCK_UNIT;

        for (; symbols && out < m_end; --symbols) {
            int symbol = m_litTable.Decode(&m_reader);
            if (symbol < 0)
                return false;
            if (symbol < CMP_LITERALS) {
                *out++ = (u8)symbol;
                if (DELTA)
                    ++cursor;
                continue;
            }

            if (!DELTA || symbol < CMP_DELTA_LENGTH_BASE) {
                size_t length   = ReadLengthValue((unsigned)symbol - CMP_WINDOW_LENGTH_BASE) + minLength;
                int    distCode = m_distTable.Decode(&m_reader);
                if (distCode < 0 || distCode >= CMP_DIST_CODES)
                    return false;
                size_t distance = CmpClassBase((unsigned)distCode) + m_reader.Get(CmpClassExtra((unsigned)distCode)) + 1;
                if (distance > (size_t)(out - m_start) || length > (size_t)(m_end - out))
                    return false;
                const u8 * from = out - distance;
                if (distance == 1) {
                    memset(out, *from, length);
                }
                else if (distance >= 8 && (size_t)(m_end - out) >= length + 8) {
                    // Eight bytes at a time may write past the match, never past the output.
                    for (size_t i = 0; i < length; i += 8)
                        memcpy(out + i, from + i, 8);
                }
                else {
                    // Byte by byte, so that a short distance repeats its pattern.
                    for (size_t i = 0; i < length; ++i)
                        out[i] = from[i];
                }
                out += length;
                if (DELTA)
                    cursor += (i64)length;
                continue;
            }

            i64 length  = (i64)ReadLengthValue((unsigned)symbol - CMP_DELTA_LENGTH_BASE) + minOldLength;
            int posCode = m_posTable.Decode(&m_reader);
            if (posCode < 0)
                return false;
            unsigned posClass  = (unsigned)posCode >> 1;
            i64      magnitude = (i64)CmpClassBase(posClass) + m_reader.Get(CmpClassExtra(posClass));
            i64      position  = cursor + ((posCode & 1) ? -magnitude : magnitude);
            // Both ends are checked in 64 bits: a negative position must not wrap into range.
            if (position < 0 || position + length > (i64)m_oldBytes || length > (i64)(m_end - out))
                return false;
            memcpy(out, m_old + position, (size_t)length);
            out += length;
            i64 jump = position - lastOld;
            if (jump < 0)
                jump = -jump;
            cursor  = jump <= resyncRange ? position + length : cursor + length;
            lastOld = position;
        }
    }
    return true;
}

bool CDecoder::Decode () {
    switch (m_reader.Get(4)) {
        case CMP_METHOD_WINDOW: {
            unsigned minLength = m_reader.Get(4) + 1;
            return DecodeBlocks<false>(minLength, 0);
        }
        case CMP_METHOD_DELTA: {
            unsigned minLength    = m_reader.Get(4) + 1;
            unsigned minOldLength = m_reader.Get(4) + 1;
            return DecodeBlocks<true>(minLength, minOldLength);
        }
        default:
            return false;
    }
}


} // namespace

int CmpDecompress (
    void *       output,
    unsigned     outputBytes,
    const void * compressedData,
    unsigned     compressedBytes,
    const void * oldSourceData,
    unsigned     oldSourceBytes
) {
    ASSERT(oldSourceData || !oldSourceBytes);
    ASSERT_TEXT(!CmpOverlaps(output, outputBytes, compressedData, compressedBytes), "output overlaps compressedData");
    ASSERT_TEXT(!CmpOverlaps(output, outputBytes, oldSourceData, oldSourceBytes), "output overlaps oldSourceData");

    // Both sizes come from outside (the archive, a server), so a compressed
    // size above the output size is corrupt data, not a caller's mistake.
    if (compressedBytes > outputBytes) {
        LogPrint(LOG_ERROR, "CmpDecompress(): corrupt data");
        return 0;
    }
    if (compressedBytes == outputBytes) {
        if (outputBytes)
            MemCopy(output, compressedData, outputBytes);
        return 1;
    }

    CDecoder decoder((u8 *)output, outputBytes, (const u8 *)compressedData, compressedBytes,
                     (const u8 *)oldSourceData, oldSourceBytes);
    bool ok = decoder.Decode();
    if (!ok) {
        LogPrint(LOG_ERROR, "CmpDecompress(): corrupt data");
        return 0;
    }
    return 1;
}
