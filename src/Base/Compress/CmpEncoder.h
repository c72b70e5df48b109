// CmpEncoder: the state of one CmpCompress call, shared by the parts of the encoder.
// The match finder, the code-table builder, the block writer and the delta method.
#pragma once

#include "Base/Compress/CmpFormat.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

#include <string.h>

//============================================================================
// Bit writer: fields most significant bit first into 32-bit little-endian
// words. Words beyond the limit are dropped and mark the stream as too long;
// the caller then stores the data raw.
//============================================================================
class CCmpBitWriter {
public:
    CCmpBitWriter (u8 * output, unsigned limitBytes)
        : m_output(output), m_words(0), m_limitWords(limitBytes / 4), m_acc(0), m_bits(0), m_overflow(false) {}

    // value < 2^bits, bits <= 32.
    void Put (u32 value, unsigned bits) {
        m_acc   = (m_acc << bits) | value;
        m_bits += bits;
        if (m_bits >= 32) {
            m_bits -= 32;
            StoreWord((u32)(m_acc >> m_bits));
        }
    }

    // Writes the partly filled last word, if there is room for it.
    void Flush () {
        if (m_bits) {
            StoreWord((u32)(m_acc << (32 - m_bits)));
            m_bits = 0;
        }
    }

    bool     Overflowed () const { return m_overflow; }
    unsigned Bytes () const { return m_words * 4; }

private:
    void StoreWord (u32 word) {
        if (m_words == m_limitWords) {
            m_overflow = true;
            return;
        }
        u8 * at = m_output + (size_t)m_words * 4;
        at[0] = (u8)word;
        at[1] = (u8)(word >> 8);
        at[2] = (u8)(word >> 16);
        at[3] = (u8)(word >> 24);
        ++m_words;
    }

    u8 *     m_output;
    unsigned m_words;
    unsigned m_limitWords;
    u64      m_acc;         // pending bits in the low m_bits bits
    unsigned m_bits;
    bool     m_overflow;
};

//============================================================================
// Code tables (CmpHuffman.cpp)
//============================================================================

// Huffman code lengths (at most CMP_MAX_CODE_BITS) for the frequencies of an
// alphabet; every length is 0 when fewer than two symbols are used. Returns
// the table's symbol count: the highest used symbol + 1, 0 when none is used.
unsigned CmpBuildLengths (const u32 * freqs, unsigned alphabet, u8 * lengths);

// A code table: the symbol count and the run-length coded lengths.
void CmpWriteTable (CCmpBitWriter * writer, const u8 * lengths, unsigned symbolCount);

//============================================================================
// Encoder of one call
//============================================================================
enum {
    CMP_HASH_BITS       = 15,
    CMP_HASH_SIZE       = 1 << CMP_HASH_BITS,
    CMP_OLD_HASH_BITS   = 18,
    CMP_OLD_HASH_SIZE   = 1 << CMP_OLD_HASH_BITS,
    CMP_HASH_NONE       = -CMP_WINDOW_BYTES - 0x8000,   // farther back than any window reaches
};

class CCmpEncoder {
public:
    CCmpEncoder (u8 * output, unsigned limitBytes, const u8 * data, unsigned bytes, const u8 * old, unsigned oldBytes);
    ~CCmpEncoder ();
    CCmpEncoder (const CCmpEncoder &)             = delete;
    CCmpEncoder & operator= (const CCmpEncoder &) = delete;

    // Each writes the rest of the stream after the method field.
    void EncodeWindow ();   // CmpEncode.cpp
    void EncodeDelta ();    // CmpDelta.cpp

    CCmpBitWriter m_writer;

private:
    // Matching within the data and against the old data (CmpMatch.cpp).
    void     InsertPos (unsigned pos);
    void     InsertRange (unsigned pos, unsigned end) {
        for (; pos < end; ++pos)
            InsertPos(pos);
    }
    unsigned FindMatch (unsigned pos, unsigned * distance) const;
    void     IndexOld ();
    unsigned FindOldMatch (unsigned pos, unsigned * oldPos) const;

    // Block buffer (CmpEncode.cpp). Each add may complete and write a block.
    void AddLiteral (u8 byte);
    void AddMatch (unsigned length, unsigned distance);
    void AddOldMatch (unsigned length, i32 offset);
    void EndSymbol ();
    void EmitBlock ();

    const u8 *   m_data;
    unsigned     m_bytes;
    const u8 *   m_old;
    unsigned     m_oldBytes;
    bool         m_delta;

    // The current block: literal bytes, 256 + length value for a match within
    // the data, 512 + length value for a match in the old data.
    TArray<u16>  m_symbols;
    TArray<u16>  m_distances;       // distance - 1 of each match within the data
    TArray<i32>  m_offsets;         // old position - cursor of each old-data match
    unsigned     m_blockMatches;
    unsigned     m_lastMatches;     // matches at the previous split check
    u32          m_litFreq[CMP_DELTA_SYMBOLS];
    u32          m_distWindowFreq[CMP_DIST_SYMBOLS];
    u32          m_distDeltaFreq[CMP_POS_SYMBOLS];

    // Hash chains of the 3-byte hash over the data.
    i32 *        m_head;            // CMP_HASH_SIZE newest positions
    i32 *        m_prev;            // previous position of the same hash, by position mod window

    // Hash chains of the 6-byte hash over the old data (delta method).
    i32 *        m_oldHead;         // CMP_OLD_HASH_SIZE newest positions, -1 for none
    i32 *        m_oldPrev;         // one per old position
};
