// Base64Test: tests of Base64 encoding and decoding, padding, odd characters and output bounds.
#include "Base/Services/Base64.h"

#include <gtest/gtest.h>
#include "TestUtil.h"
#include <string.h>
#include <string>
#include <vector>

namespace {

std::string Encode (const std::string & bytes, unsigned * written = nullptr) {
    std::vector<char> out(Base64EncodeSize((unsigned)bytes.size()), '#');
    unsigned chars = Base64Encode((unsigned)bytes.size(), (const u8 *)bytes.data(), (unsigned)out.size(), out.data());
    if (written)
        *written = chars;
    return std::string(out.data());
}

std::string Decode (const std::string & text) {
    std::vector<u8> out(Base64DecodeSize((unsigned)text.size()));
    unsigned bytes = Base64Decode((unsigned)text.size(), text.data(), (unsigned)out.size(), out.data());
    return std::string((const char *)out.data(), bytes);
}

} // namespace

TEST(Base64, EncodeTable) {
    // The published examples: every length of final group, padding included.
    struct {
        const char * bytes;
        const char * text;
    } const cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    for (const auto & c : cases) {
        unsigned written = 0;
        EXPECT_EQ(Encode(c.bytes, &written), c.text) << c.bytes;
        // The count includes the terminator.
        EXPECT_EQ(written, strlen(c.text) + 1) << c.bytes;
    }
    EXPECT_EQ(Encode(std::string("\xFB\xFF\xBF\x00", 4)), "+/+/AA==");
}

TEST(Base64, DecodeTable) {
    struct {
        const char * text;
        std::string  bytes;
    } const cases[] = {
        { "", "" },
        { "Zg==", "f" },
        { "Zm8=", "fo" },
        { "Zm9v", "foo" },
        { "Zm9vYg==", "foob" },
        { "Zm9vYmE=", "fooba" },
        { "Zm9vYmFy", "foobar" },
        // Characters after the last whole group are ignored.
        { "Zm9vYm", "foo" },
        { "Zg", "" },
        { "Zm9vY", "foo" },
        // Padding ends the decoding.
        { "Zg==Zm9v", "f" },
        { "Zm8=Zm9v", "fo" },
        { "====", "" },
        // '-' is 63 like '/'.
        { "+/+/", std::string("\xFB\xFF\xBF", 3) },
        { "+-+-", std::string("\xFB\xFF\xBF", 3) },
        { "A-8=", std::string("\x03\xFF", 2) },
        { "----", std::string("\xFF\xFF\xFF", 3) },
    };
    for (const auto & c : cases)
        EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
}

TEST(Base64, CharactersOutsideTheAlphabetEndTheDecoding) {
    // Like '=': the whole bytes of the group's digits before the character
    // are kept, nothing after it.
    struct {
        std::string text;
        const char * bytes;
    } const cases[] = {
        { "Zm9v*mFy", "foo" },
        { "Zm9vY*Fy", "foo" },
        { "Zm9vYm*y", "foob" },
        { "Zm9vYmF*", "fooba" },
        { "Zm9v\nZm9v", "foo" },
        { "Zm9v Zm9v", "foo" },
        { "Zm9v_m9v", "foo" },
        { std::string("Zm9v\0Zm9v", 9), "foo" },
        { "Zm9v\xC3\xA9m9v", "foo" },
        { "*m9v", "" },
    };
    for (const auto & c : cases)
        EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
}

TEST(Base64, RoundTripOfEveryByte) {
    std::string bytes;
    for (unsigned i = 0; i < 256; ++i)
        bytes += (char)i;
    for (size_t length = 0; length <= bytes.size(); length += 1 + length / 8) {
        std::string part = bytes.substr(bytes.size() - length);
        EXPECT_EQ(Decode(Encode(part)), part) << length;
    }
}

TEST(Base64, GarbageNeverWritesPastTheOutput) {
    // Outputs of the minimum size with a guard after them, fed every
    // character and many lengths.
    for (unsigned length = 0; length < 64; ++length) {
        for (unsigned seed = 0; seed < 16; ++seed) {
            std::string text(length, 'A');
            for (unsigned i = 0; i < length; ++i)
                text[i] = (char)((i * 97 + seed * 31 + length) * (seed | 1));
            if (seed == 0)
                text.assign(length, 'Q');
            unsigned        size = Base64DecodeSize(length);
            std::vector<u8> out(size + 16, 0xEE);
            unsigned        bytes = Base64Decode(length, text.data(), size, out.data());
            EXPECT_LE(bytes, length / 4 * 3);
            for (unsigned i = size; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xEE) << "length " << length << " seed " << seed;
        }
    }
}

TEST(Base64, SmallBuffersAreRefused) {
    u8   bytes[3] = { 1, 2, 3 };
    char text[16];
    EXPECT_ASSERTION(Base64Encode(3, bytes, 7, text), "dstChars >= Base64EncodeSize(srcChars)");
    EXPECT_ASSERTION(Base64Decode(4, "Zm9v", 5, bytes), "dstChars >= Base64DecodeSize(srcChars)");
}
