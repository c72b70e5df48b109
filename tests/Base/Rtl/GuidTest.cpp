// GuidTest: tests of the GUID text form: exact layout, round trips and refused texts.
#include "Base/Rtl/Guid.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

const Guid kSample = { 0x12345678, 0x9ABC, 0xDEF0, { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF } };

bool Same (const Guid & a, const Guid & b) {
    return !memcmp(&a, &b, sizeof(Guid));
}

}

TEST(Guid, ToStringLayout) {
    wchar_t text[GUID_STRING_CHARS];
    EXPECT_EQ(GuidToString(kSample, arrsize(text), text), 36);
    EXPECT_STREQ(text, L"12345678-9ABC-DEF0-0123-456789ABCDEF");

    Guid zero = {};
    GuidToString(zero, arrsize(text), text);
    EXPECT_STREQ(text, L"00000000-0000-0000-0000-000000000000");

    wchar_t small[10];
    EXPECT_EQ(GuidToString(kSample, arrsize(small), small), 9);
    EXPECT_STREQ(small, L"12345678-");
}

TEST(Guid, RecordBytesAreLittleEndianFields) {
    Guid guid;
    ASSERT_TRUE(GuidFromString(L"12345678-9ABC-DEF0-0123-456789ABCDEF", &guid));
    const u8 bytes[16] = { 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                           0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF };
    EXPECT_EQ(memcmp(&guid, bytes, 16), 0);
}

TEST(Guid, RoundTrip) {
    const Guid guids[] = {
        kSample,
        {},
        { 0xFFFFFFFF, 0xFFFF, 0xFFFF, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } },
        { 0x00000001, 0x0200, 0x0030, { 0x00, 0x04, 0x50, 0x00, 0x00, 0x00, 0x00, 0x06 } },
    };
    for (const Guid & guid : guids) {
        wchar_t text[GUID_STRING_CHARS];
        GuidToString(guid, arrsize(text), text);
        Guid back;
        memset(&back, 0xCC, sizeof(back));
        EXPECT_TRUE(GuidFromString(text, &back)) << text;
        EXPECT_TRUE(Same(back, guid)) << text;
    }
}

TEST(Guid, AcceptedForms) {
    const wchar_t * texts[] = {
        L"12345678-9abc-def0-0123-456789abcdef",        // lower case
        L"123456789ABCDEF00123456789ABCDEF",            // no separators
        L"0x12345678-9ABC-DEF0-0123-456789ABCDEF",      // prefix
        L"1-2345678-9ABC-DEF0012-3456-789ABCDEF",       // separators anywhere
        L"12345678-9ABC-DEF0-0123-456789ABCDEF}",       // what follows is ignored
        L"12345678-9ABC-DEF0-0123-456789ABCDEF0123",
    };
    for (const wchar_t * text : texts) {
        Guid guid = {};
        EXPECT_TRUE(GuidFromString(text, &guid)) << text;
        EXPECT_TRUE(Same(guid, kSample)) << text;
    }
}

TEST(Guid, RefusedTextsGiveTheZeroGuid) {
    const wchar_t * texts[] = {
        L"{12345678-9ABC-DEF0-0123-456789ABCDEF}",      // braces
        L"12345678-9ABC-DEF0-0123-456789ABCDE",         // 31 digits
        L"12345678-9ABC-DEF0-0123-456789ABCDEG",
        L"12345678 9ABC-DEF0-0123-456789ABCDEF",
        L"0x",
        L"",
    };
    const Guid zero = {};
    for (const wchar_t * text : texts) {
        Guid guid = kSample;
        EXPECT_FALSE(GuidFromString(text, &guid)) << text;
        EXPECT_TRUE(Same(guid, zero)) << text;
    }
}
