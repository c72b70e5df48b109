// BitStream: bit readers and writers over byte arrays, least significant bit first.
#pragma once

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Types.h"

// The first bit of a stream is bit 0 of its first byte.
struct BitReader {
    bool       m_error;         // set by a read past the end
    unsigned   m_rackBitCount;
    u64        m_rackData;      // bits taken from the bytes, not yet read
    const u8 * m_cursor;
    const u8 * m_begin;
    const u8 * m_end;
};

void BitReaderClear (BitReader * reader);
void ByteReaderInit (BitReader * reader, const TArray<u8> & data);
void ByteReaderInitBytes (BitReader * reader, const void * data, unsigned bytes);

// The next bitCount (<= 32) bits. Bits missing at the end read as 0 and set
// the error flag.
u32      BitReaderRead (BitReader * reader, unsigned bitCount);
// Bytes taken from the data so far.
unsigned ByteReaderGetOffset (const BitReader * reader);
// True when every bit has been read.
bool     ByteReaderIsDone (const BitReader * reader);

struct BitWriter {
    unsigned     m_rackBitCount;
    u64          m_rackData;    // bits written, not yet a whole byte
    TArray<u8> * m_targetArray;
};

void BitIoClear (BitWriter * writer);
void BitIoInit (BitWriter * writer, TArray<u8> * target);
// Appends the low bitCount (<= 32) bits of value; the value must fit.
void BitWriterWriteValue (BitWriter * writer, unsigned bitCount, u32 value);
// Appends the last partial byte, its unused high bits 0.
void BitWriterFlush (BitWriter * writer);
