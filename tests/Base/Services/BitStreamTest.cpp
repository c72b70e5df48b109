// BitStreamTest: tests of the bit streams: packing, reads across bytes and past the end, checks.
#include "Base/Services/BitStream.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <vector>

namespace {

std::vector<u8> ArrayBytes (const TArray<u8> & array) {
    return std::vector<u8>(array.begin(), array.end());
}

} // namespace

TEST(BitStream, ThreeAndFiveBitsMakeOneByte) {
    TArray<u8> bytes;
    BitWriter  writer;
    BitIoInit(&writer, &bytes);
    BitWriterWriteValue(&writer, 3, 5);
    BitWriterWriteValue(&writer, 5, 1);
    BitWriterFlush(&writer);
    EXPECT_EQ(ArrayBytes(bytes), std::vector<u8>{ 0x0D });

    BitReader reader;
    ByteReaderInit(&reader, bytes);
    EXPECT_EQ(BitReaderRead(&reader, 3), 5u);
    EXPECT_FALSE(ByteReaderIsDone(&reader));
    EXPECT_EQ(BitReaderRead(&reader, 5), 1u);
    EXPECT_TRUE(ByteReaderIsDone(&reader));
    EXPECT_FALSE(reader.m_error);
}

TEST(BitStream, FirstBitIsBitZeroOfTheFirstByte) {
    TArray<u8> bytes;
    BitWriter  writer;
    BitIoInit(&writer, &bytes);
    BitWriterWriteValue(&writer, 1, 1);
    BitWriterWriteValue(&writer, 7, 0);
    BitWriterWriteValue(&writer, 12, 0x801);     // spans two bytes
    BitWriterWriteValue(&writer, 2, 3);
    // A partial byte is written only by the flush, high bits zero.
    EXPECT_EQ(ArrayBytes(bytes), (std::vector<u8>{ 0x01, 0x01 }));
    BitWriterFlush(&writer);
    EXPECT_EQ(ArrayBytes(bytes), (std::vector<u8>{ 0x01, 0x01, 0x38 }));
    BitWriterFlush(&writer);
    EXPECT_EQ(bytes.Count(), 3u);
}

TEST(BitStream, MixedWidthsRoundTrip) {
    struct {
        unsigned bits;
        u32      value;
    } const fields[] = {
        { 32, 0xDEADBEEF }, { 1, 1 }, { 0, 0 }, { 31, 0x7FFFFFFF }, { 7, 0x55 }, { 32, 0 },
        { 32, 0xFFFFFFFF }, { 17, 0x1ABCD }, { 4, 9 }, { 3, 0 }, { 24, 0x123456 },
    };
    TArray<u8> bytes;
    BitWriter  writer;
    BitIoInit(&writer, &bytes);
    unsigned total = 0;
    for (const auto & f : fields) {
        BitWriterWriteValue(&writer, f.bits, f.value);
        total += f.bits;
    }
    BitWriterFlush(&writer);
    EXPECT_EQ(bytes.Count(), (total + 7) / 8);

    BitReader reader;
    ByteReaderInitBytes(&reader, bytes.Data(), bytes.Count());
    for (const auto & f : fields)
        EXPECT_EQ(BitReaderRead(&reader, f.bits), f.value) << f.bits;
    EXPECT_FALSE(reader.m_error);
    // The padding bits of the last byte read as zeros.
    EXPECT_EQ(BitReaderRead(&reader, (8 - total % 8) % 8), 0u);
    EXPECT_TRUE(ByteReaderIsDone(&reader));
    EXPECT_EQ(ByteReaderGetOffset(&reader), bytes.Count());
}

TEST(BitStream, ReadingPastTheEnd) {
    const u8  data[] = { 0xAB, 0xCD };
    BitReader reader;
    ByteReaderInitBytes(&reader, data, sizeof(data));
    EXPECT_EQ(BitReaderRead(&reader, 4), 0xBu);
    EXPECT_EQ(ByteReaderGetOffset(&reader), 1u);
    EXPECT_EQ(BitReaderRead(&reader, 0), 0u);
    EXPECT_FALSE(reader.m_error);

    // Twelve bits are left: the missing four read as zeros.
    EXPECT_EQ(BitReaderRead(&reader, 16), 0xCDAu);
    EXPECT_TRUE(reader.m_error);
    EXPECT_TRUE(ByteReaderIsDone(&reader));
    EXPECT_EQ(ByteReaderGetOffset(&reader), 2u);

    // An exhausted reader gives 0; a read of no bits is no error.
    ByteReaderInitBytes(&reader, data, 0);
    EXPECT_EQ(BitReaderRead(&reader, 0), 0u);
    EXPECT_FALSE(reader.m_error);
    EXPECT_EQ(BitReaderRead(&reader, 1), 0u);
    EXPECT_TRUE(reader.m_error);

    // A cleared reader has nothing to read.
    BitReaderClear(&reader);
    EXPECT_TRUE(ByteReaderIsDone(&reader));
    EXPECT_EQ(BitReaderRead(&reader, 8), 0u);
    EXPECT_TRUE(reader.m_error);
}

TEST(BitStream, PlainBytes) {
    TArray<u8> bytes;
    const u8   data[] = { 1, 2, 3, 4, 5 };
    bytes.Append(data, sizeof(data));
    BitReader reader;
    ByteReaderInit(&reader, bytes);
    EXPECT_EQ(BitReaderRead(&reader, 8), 1u);
    EXPECT_EQ(BitReaderRead(&reader, 32), 0x05040302u);
    EXPECT_EQ(ByteReaderGetOffset(&reader), 5u);
    EXPECT_TRUE(ByteReaderIsDone(&reader));
}

TEST(BitStream, Misuse) {
    TArray<u8> bytes;
    BitWriter  writer;
    BitIoInit(&writer, &bytes);
    EXPECT_ASSERTION(BitWriterWriteValue(&writer, 3, 8), "!(value & ~MathBitMaskCreate(bitCount))");
    BitIoClear(&writer);
    EXPECT_ASSERTION(BitWriterWriteValue(&writer, 3, 1), "m_targetArray");
    BitReader reader;
    ByteReaderInitBytes(&reader, "abcdefgh", 8);
    EXPECT_ASSERTION(BitReaderRead(&reader, 33), "bitCount <= 32");
}
