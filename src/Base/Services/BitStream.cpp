// BitStream: bit racks filled and emptied a byte at a time.
#include "Base/Services/BitStream.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"

// The low bitCount bits set; all 32 for bitCount 32.
static inline u32 BitMask (unsigned bitCount) {
    return bitCount >= 32 ? 0xFFFFFFFF : ((u32)1 << bitCount) - 1;
}

void BitReaderClear (BitReader * reader) {
    MemZero(reader, sizeof(*reader));
}

void ByteReaderInitBytes (BitReader * reader, const void * data, unsigned bytes) {
    reader->m_error        = false;
    reader->m_rackBitCount = 0;
    reader->m_rackData     = 0;
    reader->m_cursor       = (const u8 *)data;
    reader->m_begin        = (const u8 *)data;
    reader->m_end          = (const u8 *)data + (data ? bytes : 0);
}

void ByteReaderInit (BitReader * reader, const TArray<u8> & data) {
    ByteReaderInitBytes(reader, data.Data(), data.Count());
}

u32 BitReaderRead (BitReader * reader, unsigned bitCount) {
    ASSERT(bitCount <= 32);
    while (reader->m_rackBitCount < bitCount) {
        if (reader->m_cursor >= reader->m_end) {
            // Out of data: what is left of the rack, zeros above it.
            reader->m_error    = true;
            u32 value          = (u32)reader->m_rackData;
            reader->m_rackData     = 0;
            reader->m_rackBitCount = 0;
            return value;
        }
        reader->m_rackData |= (u64)*reader->m_cursor++ << reader->m_rackBitCount;
        reader->m_rackBitCount += 8;
    }
    u32 value = (u32)reader->m_rackData & BitMask(bitCount);
    reader->m_rackData >>= bitCount;
    reader->m_rackBitCount -= bitCount;
    return value;
}

unsigned ByteReaderGetOffset (const BitReader * reader) {
    return (unsigned)(reader->m_cursor - reader->m_begin);
}

bool ByteReaderIsDone (const BitReader * reader) {
    return !reader->m_rackBitCount && reader->m_cursor == reader->m_end;
}

void BitIoClear (BitWriter * writer) {
    MemZero(writer, sizeof(*writer));
}

void BitIoInit (BitWriter * writer, TArray<u8> * target) {
    writer->m_rackBitCount = 0;
    writer->m_rackData     = 0;
    writer->m_targetArray  = target;
}

void BitWriterWriteValue (BitWriter * writer, unsigned bitCount, u32 value) {
    ASSERT(bitCount <= 32);
    ASSERT_TEXT(!(value & ~BitMask(bitCount)), "!(value & ~MathBitMaskCreate(bitCount))");
    ASSERT_TEXT(writer->m_targetArray, "m_targetArray");
    ASSERT_TEXT(writer->m_rackBitCount + bitCount <= 8 * sizeof(writer->m_rackData),
                "m_rackBitCount + bitCount <= 8 * sizeof(m_rackData)");
    writer->m_rackData |= (u64)value << writer->m_rackBitCount;
    writer->m_rackBitCount += bitCount;
    for (; writer->m_rackBitCount >= 8; writer->m_rackBitCount -= 8) {
        writer->m_targetArray->Add((u8)writer->m_rackData);
        writer->m_rackData >>= 8;
    }
}

void BitWriterFlush (BitWriter * writer) {
    ASSERT_TEXT(writer->m_targetArray, "m_targetArray");
    ASSERT_TEXT(writer->m_rackBitCount < 8, "m_rackBitCount < 8");
    if (writer->m_rackBitCount)
        writer->m_targetArray->Add((u8)writer->m_rackData);
    writer->m_rackData     = 0;
    writer->m_rackBitCount = 0;
}
