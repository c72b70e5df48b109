// TestMsgDefs: the test channel's messages 100 to 108, the same both ways; the Python peer speaks them too.
#pragma once

#include "Net/Msg/Msg.h"

namespace msgtestdefs {

#define TEST_FIELD(kind, index, count) MSG_FIELD_MAKE(kind, index, count)

const u32 kMsg100[] = { 100, TEST_FIELD(MSG_FIELD_U32, 0, 0), TEST_FIELD(MSG_FIELD_STRING, 1, 16) };
const u32 kMsg101[] = { 101, TEST_FIELD(MSG_FIELD_U32, 0, 0), TEST_FIELD(MSG_FIELD_WORDS1, 0, 0), TEST_FIELD(MSG_FIELD_WORDS2, 0, 0),
                        TEST_FIELD(MSG_FIELD_WORDS3, 0, 0) };
const u32 kMsg102[] = { 102, TEST_FIELD(MSG_FIELD_INT, 0, 1), TEST_FIELD(MSG_FIELD_INT, 0, 2), TEST_FIELD(MSG_FIELD_INT, 0, 3),
                        TEST_FIELD(MSG_FIELD_INT, 0, 4), TEST_FIELD(MSG_FIELD_INT_B, 0, 2) };
const u32 kMsg103[] = { 103, TEST_FIELD(MSG_FIELD_DATA, 0, 6), TEST_FIELD(MSG_FIELD_DATA_B, 0, 3) };
const u32 kMsg104[] = { 104, TEST_FIELD(MSG_FIELD_VAR_COUNT, 2, 8), TEST_FIELD(MSG_FIELD_VAR_DATA, 0, 0),
                        TEST_FIELD(MSG_FIELD_VAR_COUNT, 0, 10), TEST_FIELD(MSG_FIELD_VAR_DATA_B, 0, 0) };
const u32 kMsg105[] = { 105, TEST_FIELD(MSG_FIELD_STRING, 1, 8) };
const u32 kMsg106[] = { 106, TEST_FIELD(MSG_FIELD_U32, 0, 0), TEST_FIELD(MSG_FIELD_STRUCT, 0, 4), TEST_FIELD(MSG_FIELD_INT, 0, 2),
                        TEST_FIELD(MSG_FIELD_STRING, 1, 6) };
const u32 kMsg107[] = { 107 };
const u32 kMsg108[] = { 108, TEST_FIELD(MSG_FIELD_DATA, 0, 500), TEST_FIELD(MSG_FIELD_DATA, 0, 500), TEST_FIELD(MSG_FIELD_DATA, 0, 500) };

#undef TEST_FIELD

// A sender's record of messages 100 to 108: the definition's size less the
// spare struct item; 0 for any other id.
inline unsigned TestMsgRecordBytes (u32 id) {
    switch (id) {
        case 100: return 4 + 4 + 32;
        case 101: return 4 + 4 + 4 + 8 + 12;
        case 102: return 4 + 5 * 4;
        case 103: return 4 + 6 + 3;
        case 104: return 4 + 4 + 32 + 4 + 10;
        case 105: return 4 + 16;
        case 106: return 4 + 4 + 4 + 4 * (4 + 12);
        case 107: return 4;
        case 108: return 4 + 1500;
    }
    return 0;
}

} // namespace msgtestdefs
