// TrnCodecBits: the terrain's bit store (fields most significant bit first) and its canonical Huffman coder.
#include "Engine/Map/Terrain/TrnCodec.h"

#include "Base/Rtl/Assert.h"

#include <string.h>

//============================================================================
// Reader
//============================================================================
// Tops the window up to 32 bits from the look-ahead, and the look-ahead
// from the data a byte at a time; past the end the window's low bits stay 0.
static void Refill (TrnBitReader * reader) {
    // Whole bytes straight into the window while a whole one fits and none
    // is half taken; the loop below then tops up the last bits.
    if (!reader->aheadBits) {
        const u8 * cursor = reader->cursor;
        while (reader->valid <= 24 && cursor < reader->end) {
            reader->window |= (u32)*cursor++ << (24 - reader->valid);
            reader->valid += 8;
        }
        reader->cursor = cursor;
    }
    while (reader->valid < 32) {
        if (!reader->aheadBits) {
            if (reader->cursor >= reader->end)
                return;
            reader->ahead     = (u32)*reader->cursor++ << 24;
            reader->aheadBits = 8;
        }
        const u32 room = 32 - reader->valid;
        const u32 take = reader->aheadBits < room ? reader->aheadBits : room;
        reader->window |= reader->ahead >> reader->valid;
        reader->ahead     = take < 32 ? reader->ahead << take : 0;
        reader->aheadBits -= take;
        reader->valid += take;
    }
}

void TrnBitReaderInit (TrnBitReader * reader, const void * data, unsigned bytes) {
    ASSERT(reader);
    ASSERT(data || !bytes);
    reader->start     = static_cast<const u8 *>(data);
    reader->cursor    = reader->start;
    reader->end       = reader->start + bytes;
    reader->window    = 0;
    reader->valid     = 0;
    reader->ahead     = 0;
    reader->aheadBits = 0;
    Refill(reader);
}

u32 TrnBitPeek (const TrnBitReader * reader, unsigned n) {
    ASSERT(n >= 1 && n <= 32);
    return reader->window >> (32 - n);
}

void TrnBitSkip (TrnBitReader * reader, unsigned n) {
    ASSERT_TEXT(n < 32, "bits < 32");
    if (!n)
        return;
    reader->window <<= n;
    reader->valid = reader->valid > n ? reader->valid - n : 0;
    Refill(reader);
}

u32 TrnBitRead (TrnBitReader * reader, unsigned n) {
    const u32 value = TrnBitPeek(reader, n);
    TrnBitSkip(reader, n);
    return value;
}

unsigned TrnBitValid (const TrnBitReader * reader) {
    return reader->valid;
}

void TrnBitAlign (TrnBitReader * reader) {
    // The bytes not yet taken from the data are whole; what the window and
    // the look-ahead hold beyond a byte boundary belongs to the current byte.
    TrnBitSkip(reader, (reader->valid + reader->aheadBits) & 7);
}

unsigned TrnBitBytesConsumed (const TrnBitReader * reader) {
    const u64 taken = (u64)(reader->cursor - reader->start) * 8;
    const u64 bits  = taken - reader->valid - reader->aheadBits;
    return (unsigned)((bits + 7) / 8);
}

//============================================================================
// Writer
//============================================================================
static void StoreWord (TrnBitWriter * writer, u32 word, unsigned bytes) {
    for (unsigned i = 0; i < bytes && writer->cursor < writer->end; ++i)
        *writer->cursor++ = (u8)(word >> (24 - 8 * i));
}

void TrnBitWriterInit (TrnBitWriter * writer, void * data, unsigned bytes) {
    ASSERT(writer);
    ASSERT(data || !bytes);
    writer->cursor   = static_cast<u8 *>(data);
    writer->end      = writer->cursor + bytes;
    writer->acc      = 0;
    writer->freeBits = 32;
}

void TrnBitWrite (TrnBitWriter * writer, unsigned count, u32 value) {
    ASSERT(count >= 1 && count <= 31);
    ASSERT(value < (1u << count));
    if (count <= writer->freeBits) {
        writer->freeBits -= count;
        writer->acc |= value << writer->freeBits;
        if (!writer->freeBits) {
            StoreWord(writer, writer->acc, 4);
            writer->acc      = 0;
            writer->freeBits = 32;
        }
        return;
    }
    const unsigned spill = count - writer->freeBits;
    StoreWord(writer, writer->acc | (value >> spill), 4);
    writer->freeBits = 32 - spill;
    writer->acc      = value << writer->freeBits;
}

void TrnBitFlush (TrnBitWriter * writer) {
    StoreWord(writer, writer->acc, (32 - writer->freeBits + 7) / 8);
    writer->acc      = 0;
    writer->freeBits = 32;
}

//============================================================================
// Canonical Huffman
//============================================================================
bool TrnHuffReadLengths (TrnHuffLengths * lengths, TrnBitReader * reader, unsigned alphabet, unsigned maxLength,
                         unsigned countWidth) {
    ASSERT(lengths && reader);
    ASSERT(alphabet >= 2 && alphabet <= TRN_HUFF_MAX_SYMBOLS);
    ASSERT(maxLength >= 1 && maxLength <= TRN_HUFF_MAX_LENGTH);
    ASSERT(countWidth >= 1 && countWidth <= 31);
    lengths->alphabet  = alphabet;
    lengths->maxLength = maxLength;
    lengths->total     = 0;
    lengths->counts[0] = 0;

    // A count is at most 31 bits wide: that is all a reader's skip takes.
    const unsigned width = TrnBitRead(reader, countWidth) + 1;
    if (width > 31)
        return false;
    // The codes of each length must fit beside the shorter ones: otherwise
    // they overflow the code space and the fast table with it.
    u64 total = 0;
    u64 code  = 0;
    for (unsigned length = 1; length <= maxLength; ++length) {
        const u32 count = TrnBitRead(reader, width);
        lengths->counts[length] = count;
        total += count;
        code += count;
        if (total > alphabet || code > (1ull << length))
            return false;
        code <<= 1;
    }
    if (!TrnBitValid(reader))
        return false;
    lengths->total = (unsigned)total;

    const unsigned symbolBits = MathHighBitPos(alphabet - 1) + 1;
    for (unsigned i = 0; i < lengths->total; ++i) {
        const u32 symbol = TrnBitRead(reader, symbolBits);
        if (symbol >= alphabet)
            return false;
        lengths->symbols[i] = (u16)symbol;
    }
    return true;
}

void TrnHuffBuild (TrnHuffman * huff, const TrnHuffLengths * lengths) {
    ASSERT(huff && lengths);
    ASSERT(lengths->maxLength <= TRN_HUFF_MAX_LENGTH && lengths->total <= TRN_HUFF_MAX_SYMBOLS);
    memset(huff->fast, 0, sizeof(huff->fast));
    memcpy(huff->symbols, lengths->symbols, lengths->total * sizeof(u16));
    huff->maxLength = lengths->maxLength;

    u32 code  = 0;
    u32 index = 0;
    for (unsigned length = 1; length <= lengths->maxLength; ++length) {
        const u32 count          = lengths->counts[length];
        huff->firstIndex[length] = index;
        huff->firstCode[length]  = code;
        huff->lastCode[length]   = count ? (int)(code + count - 1) : -1;
        if (length <= TRN_HUFF_FAST_BITS) {
            // Every 8-bit value that begins with the code decodes to it;
            // the read lengths guarantee the codes fit in the table.
            const unsigned spread = TRN_HUFF_FAST_BITS - length;
            for (u32 i = 0; i < count; ++i) {
                const u32 first = (code + i) << spread;
                ASSERT(first + (1u << spread) <= (1u << TRN_HUFF_FAST_BITS));
                for (u32 v = 0; v < (1u << spread); ++v) {
                    huff->fast[first + v].symbol = lengths->symbols[index + i];
                    huff->fast[first + v].length = (u8)length;
                }
            }
        }
        code += count;
        index += count;
        code <<= 1;
    }
}

u32 TrnHuffDecode (const TrnHuffman * huff, TrnBitReader * reader) {
    u32 v = TrnBitPeek(reader, TRN_HUFF_FAST_BITS);
    const TrnHuffFast & entry = huff->fast[v];
    if (entry.length) {
        TrnBitSkip(reader, entry.length);
        return entry.symbol;
    }
    TrnBitSkip(reader, TRN_HUFF_FAST_BITS);
    for (unsigned length = TRN_HUFF_FAST_BITS + 1; length <= huff->maxLength; ++length) {
        v = 2 * v + TrnBitRead(reader, 1);
        if (huff->lastCode[length] >= 0 && v <= (u32)huff->lastCode[length] && v >= huff->firstCode[length])
            return huff->symbols[huff->firstIndex[length] + v - huff->firstCode[length]];
    }
    return 0;
}
