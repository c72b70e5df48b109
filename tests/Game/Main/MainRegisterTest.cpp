// MainRegisterTest: what the start-up table registered before main: the game channel's
// tables, the agents', party and trade slots, the cinematic statements and the item types,
// and what the file client is handed from above: the re-expansion's kinds and the event contexts.
#include "TestUtil.h"

#include "Base/Rtl/Prop.h"
#include "Base/Services/Token.h"
#include "Game/Account/AccountCli.h"
#include "Game/Char/CharCli.h"
#include "Game/Char/CharCliInt.h"
#include "Game/Cinematic/CineCli.h"
#include "Game/Const/Const.h"
#include "Game/Item/ItemCli.h"
#include "Game/Main/Main.h"
#include "Game/Mission/MissionCli.h"
#include "Engine/Event/EventTestDrive.h"
#include "Net/FileCli/FcInt.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgConnInt.h"

#include <map>
#include <string>
#include <vector>

namespace {

// The game channel and the field-size limits of its two directions.
const u32      kGameChannel  = 0;
const unsigned kSendFieldMax = MSG_MAX_FIELD_BYTES_SMALL;
const unsigned kRecvFieldMax = MSG_MAX_FIELD_BYTES_LARGE;

struct IdBytes {
    u32      id;
    unsigned bytes;
};

// Every message the client sends on the game channel and the bytes of its
// record (a repeated part at its most repetitions), but for the hand-over's
// 8 and 9, which register at run time.
const IdBytes kSendRecords[] = {
    { 0, 8 }, { 1, 4 }, { 2, 12 }, { 3, 8 }, { 4, 4 }, { 5, 12 }, { 6, 4 }, { 7, 4 }, { 10, 240 }, { 11, 324 },
    { 12, 4 }, { 13, 4 }, { 14, 16 }, { 15, 16 }, { 16, 144 }, { 17, 8 }, { 18, 8 }, { 19, 4 }, { 20, 12 },
    { 21, 12 }, { 22, 12 }, { 23, 8 }, { 24, 8 }, { 25, 12 }, { 26, 20 }, { 27, 16 }, { 28, 20 }, { 29, 16 },
    { 30, 8 }, { 31, 8 }, { 32, 8 }, { 33, 12 }, { 34, 12 }, { 35, 12 }, { 36, 12 }, { 37, 16 }, { 38, 12 },
    { 39, 20 }, { 40, 4 }, { 41, 8 }, { 42, 8 }, { 43, 76 }, { 44, 12 }, { 46, 4 }, { 47, 8 }, { 48, 8 },
    { 49, 12 }, { 50, 8 }, { 51, 8 }, { 52, 32 }, { 53, 16 }, { 54, 84 }, { 55, 28 }, { 56, 36 }, { 57, 12 },
    { 58, 28 }, { 59, 8 }, { 60, 8 }, { 61, 28 }, { 62, 16 }, { 63, 12 }, { 64, 12 }, { 65, 12 }, { 66, 8 },
    { 67, 8 }, { 68, 8 }, { 69, 264 }, { 70, 20 }, { 71, 16 }, { 72, 16 }, { 73, 8 }, { 74, 152 }, { 75, 8 },
    { 76, 156 }, { 77, 192 }, { 78, 252 }, { 79, 16 }, { 80, 20 }, { 81, 12 }, { 82, 12 }, { 83, 8 },
    { 84, 32 }, { 85, 8 }, { 86, 12 }, { 87, 12 }, { 88, 8 }, { 89, 4 }, { 90, 4 }, { 91, 8 }, { 92, 20 },
    { 93, 44 }, { 94, 24 }, { 95, 20 }, { 96, 12 }, { 97, 68 }, { 98, 72 }, { 99, 4 }, { 100, 284 }, { 101, 8 },
    { 102, 16 }, { 103, 20 }, { 104, 8 }, { 105, 8 }, { 106, 28 }, { 107, 12 }, { 108, 12 }, { 109, 12 },
    { 110, 12 }, { 111, 12 }, { 112, 8 }, { 113, 60 }, { 114, 16 }, { 115, 8 }, { 116, 12 }, { 117, 20 },
    { 119, 16 }, { 120, 4 }, { 121, 4 }, { 122, 4 }, { 123, 8 }, { 124, 12 }, { 125, 16 }, { 126, 8 },
    { 127, 12 }, { 128, 12 }, { 129, 4 }, { 130, 4 }, { 131, 8 }, { 132, 12 }, { 133, 8 }, { 134, 36 },
    { 135, 16 }, { 136, 4 }, { 137, 4 }, { 138, 4 }, { 139, 56 }, { 140, 4 }, { 141, 12 }, { 142, 8 },
    { 143, 4 }, { 144, 20 }, { 145, 12 }, { 146, 120 }, { 147, 8 }, { 148, 8 }, { 149, 8 }, { 150, 16 },
    { 152, 4 }, { 153, 4 }, { 154, 4 }, { 155, 8 }, { 156, 8 }, { 157, 8 }, { 158, 8 }, { 159, 8 }, { 160, 8 },
    { 161, 44 }, { 162, 4 }, { 163, 4 }, { 164, 136 }, { 165, 8 }, { 166, 16 }, { 167, 4 }, { 168, 8 },
    { 169, 8 }, { 170, 76 }, { 171, 4 }, { 172, 8 }, { 173, 8 }, { 174, 8 }, { 175, 8 }, { 176, 24 },
    { 177, 24 }, { 178, 8 }, { 179, 48 }, { 180, 48 }, { 181, 76 }, { 182, 28 }, { 183, 28 }, { 184, 48 },
    { 185, 12 }, { 186, 48 }, { 187, 8 }, { 188, 8 }, { 189, 48 }, { 190, 520 }, { 191, 76 }, { 192, 72 },
    { 193, 12 },
};

// The same for every message the client receives, but for the hand-over's 10-14.
const IdBytes kRecvRecords[] = {
    { 0, 8 }, { 1, 8 }, { 2, 12 }, { 3, 8 }, { 4, 12 }, { 5, 8 }, { 6, 4 }, { 7, 4 }, { 8, 4 }, { 9, 4 },
    { 15, 16 }, { 16, 8 }, { 17, 8 }, { 18, 8 }, { 19, 8 }, { 20, 16 }, { 21, 12 }, { 22, 248 }, { 23, 24 },
    { 24, 40 }, { 25, 272 }, { 26, 268 }, { 27, 4 }, { 28, 12 }, { 29, 520 }, { 30, 8 }, { 31, 8 }, { 32, 116 },
    { 33, 8 }, { 34, 12 }, { 35, 12 }, { 36, 12 }, { 37, 20 }, { 38, 12 }, { 39, 12 }, { 40, 8 }, { 41, 24 },
    { 42, 28 }, { 43, 16 }, { 44, 20 }, { 45, 8 }, { 46, 16 }, { 47, 12 }, { 48, 92 }, { 49, 68 }, { 50, 28 },
    { 51, 132 }, { 52, 12 }, { 53, 16 }, { 54, 12 }, { 55, 16 }, { 56, 12 }, { 57, 12 }, { 58, 204 },
    { 59, 20 }, { 60, 16 }, { 61, 284 }, { 62, 8 }, { 63, 24 }, { 64, 12 }, { 65, 24 }, { 66, 24 }, { 67, 20 },
    { 68, 12 }, { 69, 12 }, { 70, 16 }, { 71, 24 }, { 72, 12 }, { 73, 80 }, { 74, 8 }, { 75, 264 }, { 76, 520 },
    { 77, 24 }, { 78, 16 }, { 80, 64 }, { 81, 24 }, { 82, 8 }, { 83, 24 }, { 84, 264 }, { 86, 52 }, { 87, 44 },
    { 88, 72 }, { 89, 92 }, { 90, 8 }, { 91, 8 }, { 92, 16 }, { 93, 248 }, { 94, 12 }, { 95, 28 }, { 96, 84 },
    { 97, 12 }, { 98, 12 }, { 99, 12 }, { 100, 16 }, { 101, 12 }, { 102, 20 }, { 103, 16 }, { 104, 16 },
    { 105, 8 }, { 106, 8 }, { 107, 12 }, { 108, 16 }, { 109, 16 }, { 110, 44 }, { 111, 16 }, { 112, 8 },
    { 113, 8 }, { 114, 20 }, { 115, 36 }, { 116, 144 }, { 117, 8 }, { 118, 8 }, { 119, 8 }, { 120, 652 },
    { 121, 12 }, { 122, 76 }, { 123, 8 }, { 124, 8 }, { 125, 8 }, { 126, 272 }, { 128, 248 }, { 129, 8 },
    { 130, 12 }, { 131, 16 }, { 132, 72 }, { 133, 8 }, { 134, 8 }, { 135, 76 }, { 136, 8 }, { 137, 28 },
    { 138, 264 }, { 139, 16 }, { 140, 12 }, { 141, 48 }, { 142, 8 }, { 143, 12 }, { 144, 12 }, { 145, 80 },
    { 146, 12 }, { 147, 12 }, { 148, 664 }, { 149, 12 }, { 150, 24 }, { 151, 264 }, { 152, 20 }, { 153, 12 },
    { 154, 12 }, { 155, 72 }, { 156, 12 }, { 157, 16 }, { 158, 320 }, { 159, 16 }, { 160, 20 }, { 161, 32 },
    { 162, 16 }, { 163, 20 }, { 164, 36 }, { 165, 252 }, { 166, 16 }, { 167, 16 }, { 168, 20 }, { 169, 12 },
    { 170, 16 }, { 171, 4 }, { 172, 12 }, { 173, 12 }, { 174, 12 }, { 175, 68 }, { 176, 12 }, { 177, 12 },
    { 178, 88 }, { 179, 8 }, { 180, 72 }, { 181, 264 }, { 182, 12 }, { 183, 20 }, { 184, 4 }, { 185, 264 },
    { 186, 4 }, { 187, 268 }, { 188, 8 }, { 189, 264 }, { 190, 8 }, { 191, 264 }, { 192, 528 }, { 193, 12 },
    { 194, 12 }, { 195, 12 }, { 196, 8 }, { 197, 252 }, { 198, 12 }, { 199, 80 }, { 200, 16 }, { 201, 12 },
    { 202, 12 }, { 203, 8 }, { 204, 8 }, { 205, 20 }, { 206, 12 }, { 207, 12 }, { 208, 8 }, { 209, 20 },
    { 210, 16 }, { 211, 520 }, { 212, 4 }, { 213, 4 }, { 214, 16 }, { 215, 40 }, { 216, 24 }, { 217, 20 },
    { 218, 84 }, { 219, 520 }, { 220, 12 }, { 221, 12 }, { 222, 8 }, { 223, 12 }, { 224, 76 }, { 225, 8 },
    { 226, 16 }, { 227, 16 }, { 228, 16 }, { 229, 20 }, { 230, 16 }, { 231, 16 }, { 232, 24 }, { 233, 64 },
    { 234, 8 }, { 235, 8 }, { 236, 8 }, { 237, 8 }, { 238, 12 }, { 239, 12 }, { 240, 12 }, { 241, 12 },
    { 242, 8 }, { 243, 32 }, { 244, 12 }, { 245, 12 }, { 246, 76 }, { 247, 12 }, { 248, 8 }, { 249, 72 },
    { 250, 136 }, { 251, 16 }, { 252, 12 }, { 253, 72 }, { 254, 4 }, { 255, 12 }, { 256, 8 }, { 257, 8 },
    { 258, 172 }, { 259, 4 }, { 260, 1032 }, { 261, 4 }, { 262, 8 }, { 263, 84 }, { 264, 8 }, { 265, 252 },
    { 266, 260 }, { 267, 248 }, { 268, 8 }, { 269, 8 }, { 270, 16 }, { 271, 12 }, { 272, 12 }, { 273, 16 },
    { 274, 12 }, { 275, 72 }, { 276, 12 }, { 277, 12 }, { 278, 32 }, { 279, 20 }, { 280, 28 }, { 281, 4 },
    { 282, 124 }, { 283, 12 }, { 284, 4 }, { 285, 8 }, { 286, 12 }, { 287, 136 }, { 288, 144 }, { 289, 160 },
    { 290, 16 }, { 291, 148 }, { 292, 24 }, { 293, 12 }, { 294, 12 }, { 295, 272 }, { 296, 44 }, { 297, 44 },
    { 298, 44 }, { 299, 136 }, { 300, 12 }, { 301, 8 }, { 302, 8 }, { 303, 556 }, { 304, 12 }, { 305, 4 },
    { 306, 12 }, { 307, 8 }, { 308, 4 }, { 309, 16 }, { 310, 8 }, { 311, 12 }, { 312, 76 }, { 313, 12 },
    { 314, 72 }, { 315, 12 }, { 316, 12 }, { 317, 16 }, { 318, 20 }, { 319, 28 }, { 320, 12 }, { 321, 12 },
    { 322, 8 }, { 323, 12 }, { 324, 12 }, { 325, 8 }, { 326, 24 }, { 327, 20 }, { 328, 12 }, { 329, 16 },
    { 331, 20 }, { 332, 16 }, { 333, 12 }, { 334, 12 }, { 335, 12 }, { 336, 12 }, { 337, 12 }, { 338, 16 },
    { 339, 20 }, { 340, 16 }, { 341, 12 }, { 342, 8 }, { 343, 20 }, { 344, 12 }, { 345, 12 }, { 346, 12 },
    { 347, 12 }, { 348, 208 }, { 349, 12 }, { 350, 40 }, { 351, 40 }, { 352, 404 }, { 353, 436 }, { 354, 436 },
    { 355, 28 }, { 356, 4 }, { 357, 4 }, { 358, 4 }, { 359, 8 }, { 360, 12 }, { 361, 12 }, { 362, 28 },
    { 363, 4 }, { 364, 4 }, { 365, 8 }, { 366, 8 }, { 367, 4 }, { 368, 4 }, { 369, 96 }, { 370, 8 }, { 371, 8 },
    { 372, 96 }, { 373, 144 }, { 374, 12 }, { 375, 144 }, { 376, 216 }, { 377, 16 }, { 378, 8 }, { 379, 4 },
    { 380, 20 }, { 381, 44 }, { 382, 4 }, { 383, 8 }, { 384, 260 }, { 385, 8 }, { 386, 252 }, { 387, 264 },
    { 388, 772 }, { 389, 264 }, { 390, 4 }, { 391, 8 }, { 392, 1092 }, { 393, 4 }, { 394, 4 }, { 395, 8 },
    { 396, 8 }, { 397, 8 }, { 398, 4 }, { 399, 16 }, { 400, 12 }, { 401, 8 }, { 402, 476 }, { 403, 12 },
    { 404, 8 }, { 405, 36 }, { 406, 1032 }, { 407, 16 }, { 408, 8 }, { 409, 28 }, { 410, 12 }, { 411, 8 },
    { 412, 248 }, { 413, 296 }, { 414, 4 }, { 415, 136 }, { 416, 516 }, { 417, 8 }, { 418, 28 }, { 419, 496 },
    { 420, 100 }, { 421, 48 }, { 422, 520 }, { 423, 8 }, { 424, 12 }, { 425, 12 }, { 426, 8 }, { 427, 8 },
    { 428, 56 }, { 429, 64 }, { 430, 120 }, { 431, 248 }, { 432, 8 }, { 433, 16 }, { 434, 12 }, { 435, 88 },
    { 436, 4 }, { 437, 88 }, { 438, 4 }, { 439, 8 }, { 440, 8 }, { 441, 4 }, { 442, 4 }, { 443, 256 },
    { 444, 8 }, { 445, 8 }, { 446, 8 }, { 447, 60 }, { 448, 12 }, { 449, 8 }, { 450, 24 }, { 451, 16 },
    { 452, 8 }, { 453, 8 }, { 454, 8 }, { 455, 8 }, { 456, 8 }, { 457, 8 }, { 458, 8 }, { 459, 16 },
    { 460, 12 }, { 461, 12 }, { 462, 12 }, { 463, 12 }, { 464, 12 }, { 465, 16 }, { 466, 8 }, { 467, 8 },
    { 468, 248 }, { 469, 4 }, { 470, 8 }, { 471, 236 }, { 472, 4 }, { 473, 256 }, { 475, 12 }, { 476, 12 },
    { 477, 12 }, { 478, 152 }, { 479, 8 }, { 480, 8 }, { 481, 16 }, { 482, 16 }, { 483, 8 }, { 484, 248 },
    { 485, 8 }, { 486, 8 },
};

struct WordUses {
    u32      word;
    unsigned uses;
};

// Each field word of the channel and the number of fields, both directions, that use it.
const WordUses kWordUses[] = {
    { 0x1, 2 }, { 0x2, 3 }, { 0x3, 1 }, { 0x6, 50 }, { 0x10, 125 }, { 0x12, 27 }, { 0x21, 2 }, { 0x50, 2 },
    { 0x104, 403 }, { 0x204, 271 }, { 0x20c, 1 }, { 0x32b, 2 }, { 0x404, 640 }, { 0x41b, 1 }, { 0x42b, 5 },
    { 0x60c, 1 }, { 0x617, 8 }, { 0x70c, 1 }, { 0x805, 3 }, { 0x80c, 1 }, { 0x817, 20 }, { 0x82b, 6 },
    { 0xc05, 1 }, { 0x1005, 14 }, { 0x100b, 2 }, { 0x100c, 2 }, { 0x1017, 1 }, { 0x101b, 1 }, { 0x102b, 14 },
    { 0x1417, 24 }, { 0x1805, 1 }, { 0x200c, 1 }, { 0x2017, 30 }, { 0x202b, 6 }, { 0x3017, 1 }, { 0x302b, 1 },
    { 0x400c, 5 }, { 0x4017, 13 }, { 0x402b, 3 }, { 0x5017, 1 }, { 0x700b, 1 }, { 0x7a17, 24 }, { 0x8017, 15 },
    { 0x802b, 3 }, { 0x8a17, 1 }, { 0x1000b, 2 }, { 0x10017, 3 }, { 0x4000b, 3 },
};

// The record a definition describes, from its field words alone: the record
// bytes and the bytes of one repetition of its repeated part (0 without one).
struct RecordShape {
    unsigned bytes;
    unsigned itemBytes;
};

RecordShape ShapeOf (const u32 * fields, unsigned count) {
    unsigned bytes     = 4;
    unsigned capacity  = 0;
    unsigned itemStart = 0;
    unsigned items     = 0;
    for (unsigned i = 1; i < count; ++i) {
        u32 kind  = fields[i] & 0xF;
        u32 index = (fields[i] >> 4) & 0xF;
        u32 n     = fields[i] >> 8;
        switch (kind) {
            case 0: case 1: case 4: case 8: bytes += 4; break;
            case 2:                         bytes += 8; break;
            case 3:                         bytes += 12; break;
            case 5: case 9:                 bytes += n; break;
            case 6: case 10:                bytes += capacity; break;
            case 7:                         bytes += 2 * n; break;
            case 11:                        bytes += 4; capacity = n << index; break;
            case 12:                        bytes += 4; itemStart = bytes; items = n; break;
            default:                        ADD_FAILURE() << "kind " << kind; break;
        }
    }
    if (!itemStart)
        return { bytes, 0 };
    unsigned item = bytes - itemStart;
    return { itemStart + items * item, item };
}

// Holds channel 0 for one test.
class CGameChannel {
public:
    CGameChannel () { m_channel = MsgChannelAcquire(kGameChannel, 0, &m_largestRecvBytes); }
    ~CGameChannel () {
        if (m_channel)
            MsgChannelRelease(m_channel);
    }
    MsgChannel * m_channel;
    unsigned     m_largestRecvBytes = 0;
};

// The network client adds the hand-over's own messages (client 8-9, server
// 10-14) when it starts and keeps them for later starts in the process; the
// tables checked here are those registered before main, whichever test of
// this program started the client first.
bool IsHandOverSend (unsigned id) {
    return id == 8 || id == 9;
}

bool IsHandOverRecv (unsigned id) {
    return id >= 10 && id <= 14;
}

unsigned CountUsed (const TArray<MsgSendDef> & table) {
    unsigned used = 0;
    for (unsigned id = 0; id < table.Count(); ++id)
        used += table[id].count != 0 && !IsHandOverSend(id);
    return used;
}

unsigned CountUsed (const TArray<MsgRecvDef> & table) {
    unsigned used = 0;
    for (unsigned id = 0; id < table.Count(); ++id)
        used += table[id].count != 0 && !IsHandOverRecv(id);
    return used;
}

} // namespace

TEST(MainRegister, RanBeforeMain) {
    EXPECT_TRUE(MainRegisterHasRun());
}

//============================================================================
// The game channel
//============================================================================
TEST(MainRegister, EverySendDefinitionHasItsRecord) {
    CGameChannel game;
    ASSERT_NE(game.m_channel, nullptr);
    EXPECT_EQ(arrsize(kSendRecords), 189u);
    for (const IdBytes & expected : kSendRecords) {
        SCOPED_TRACE(expected.id);
        const MsgSendDef * def = MsgChannelGetSendDef(game.m_channel, expected.id);
        ASSERT_EQ(def->fields[0], expected.id);
        RecordShape shape = ShapeOf(def->fields, def->count);
        EXPECT_EQ(shape.bytes, expected.bytes);
        // The channel's own count keeps one spare repetition.
        EXPECT_EQ(MsgDefGetRecordBytes(def->fields, def->count, kSendFieldMax), expected.bytes + shape.itemBytes);
    }
    // No definition beyond the list.
    EXPECT_EQ(CountUsed(game.m_channel->m_sendMsgs), arrsize(kSendRecords));
}

TEST(MainRegister, EveryRecvDefinitionHasItsRecordAndAHandler) {
    CGameChannel game;
    ASSERT_NE(game.m_channel, nullptr);
    EXPECT_EQ(arrsize(kRecvRecords), 477u);
    std::vector<u32> record(MSG_MAX_BUFFER_SIZE / sizeof(u32));
    // Handlers run in the game's event context, as the game channel runs
    // them: the components and clocks they reach are that context's.
    CEventDrive drive;
    drive.Start();
    // The character client's calls into the preferences and the party
    // client reach modules the game starts before any connection; this test
    // starts none of them, so the calls are taken back meanwhile.
    const CharCliHooks * hooks = &CharCliGetHooks();
    CharCliSetHooks(nullptr);
    drive.InTurn([&] {
        for (const IdBytes & expected : kRecvRecords) {
            SCOPED_TRACE(expected.id);
            const MsgRecvDef * def = MsgChannelGetRecvDef(game.m_channel, expected.id);
            ASSERT_NE(def, nullptr);
            ASSERT_EQ(def->fields[0], expected.id);
            RecordShape shape = ShapeOf(def->fields, def->count);
            EXPECT_EQ(shape.bytes, expected.bytes);
            EXPECT_EQ(MsgDefGetRecordBytes(def->fields, def->count, kRecvFieldMax), expected.bytes + shape.itemBytes);
            // Every handler keeps the connection reading, the record of its
            // message with every field zero included.
            ASSERT_NE(def->dispatch, nullptr);
            record.assign(record.size(), 0);
            record[0] = expected.id;
            EXPECT_TRUE(def->dispatch(record.data(), nullptr));
        }
    });
    drive.Quit();
    CharCliSetHooks(hooks);
    EXPECT_EQ(CountUsed(game.m_channel->m_recvMsgs), arrsize(kRecvRecords));
}

TEST(MainRegister, FieldWordUses) {
    CGameChannel game;
    ASSERT_NE(game.m_channel, nullptr);
    std::map<u32, unsigned> uses;
    unsigned total = 0;
    const TArray<MsgSendDef> & send = game.m_channel->m_sendMsgs;
    for (unsigned id = 0; id < send.Count(); ++id) {
        for (unsigned i = 1; i < send[id].count && !IsHandOverSend(id); ++i, ++total)
            ++uses[send[id].fields[i]];
    }
    const TArray<MsgRecvDef> & recv = game.m_channel->m_recvMsgs;
    for (unsigned id = 0; id < recv.Count(); ++id) {
        for (unsigned i = 1; i < recv[id].count && !IsHandOverRecv(id); ++i, ++total)
            ++uses[recv[id].fields[i]];
    }
    EXPECT_EQ(total, 1748u);
    EXPECT_EQ(uses[0x404], 640u);
    EXPECT_EQ(uses[0x104], 403u);
    for (const WordUses & expected : kWordUses) {
        EXPECT_EQ(uses[expected.word], expected.uses) << std::hex << "word 0x" << expected.word;
        uses.erase(expected.word);
    }
    // No word beyond the list.
    for (const auto & [word, count] : uses)
        ADD_FAILURE() << std::hex << "unlisted word 0x" << word << std::dec << " used " << count << " times";
}

TEST(MainRegister, LargestRecvRecordIsMessage392) {
    CGameChannel game;
    ASSERT_NE(game.m_channel, nullptr);
    EXPECT_EQ(game.m_largestRecvBytes, 1092u);
    const TArray<MsgRecvDef> & recv = game.m_channel->m_recvMsgs;
    u32      largestId    = 0;
    unsigned largestBytes = 0;
    for (unsigned id = 0; id < recv.Count(); ++id) {
        if (!recv[id].count)
            continue;
        unsigned bytes = MsgDefGetRecordBytes(recv[id].fields, recv[id].count, kRecvFieldMax);
        if (bytes > largestBytes) {
            largestBytes = bytes;
            largestId    = id;
        }
    }
    EXPECT_EQ(largestId, 392u);
    EXPECT_EQ(largestBytes, 1092u);
}

// A received id in a hole has no definition; a send id in one has none either.
TEST(MainRegister, HolesHaveNoDefinition) {
    CGameChannel game;
    ASSERT_NE(game.m_channel, nullptr);
    for (u32 id : { 79u, 85u, 127u, 330u, 474u, 487u, 488u, 1000u, 65535u }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(MsgChannelGetRecvDef(game.m_channel, id), nullptr);
    }
    const TArray<MsgSendDef> & send = game.m_channel->m_sendMsgs;
    EXPECT_EQ(send.Count(), 194u);
    for (u32 id : { 45u, 118u, 151u }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(send[id].count, 0u);
    }
}

// Plain bytes through the decoder of a socketless game connection: the
// cipher is the connection tests' to show.
bool DecodeOnGameChannel (const std::vector<u8> & plain, u32 * errorState) {
    unsigned     paramBytes;
    const void * params = MsgGetKeyParams(&paramBytes);
    u8           seed[MSGCONN_SEED_BYTES] = {};
    MsgConn *    conn = MsgConnCreate(nullptr, kGameChannel, nullptr, paramBytes, params, sizeof(seed), seed);
    EXPECT_NE(conn, nullptr);
    if (!conn)
        return false;
    conn->reader.in  = plain.data();
    conn->reader.end = plain.data() + plain.size();
    bool sound       = MsgConnDispatchStream(conn, nullptr);
    *errorState      = conn->errorState;
    MsgConnDestroy(conn, false, 0);
    return sound;
}

TEST(MainRegister, AGameConnectionReadingAHoleEndsWithState3) {
    // The contrast: the first message of four-byte fields only, all zero, goes through.
    CGameChannel game;
    ASSERT_NE(game.m_channel, nullptr);
    const TArray<MsgRecvDef> & recv = game.m_channel->m_recvMsgs;
    std::vector<u8>            known;
    for (unsigned id = 0; id < recv.Count() && known.empty(); ++id) {
        const MsgRecvDef & def   = recv[id];
        bool               plain = def.count != 0;
        for (unsigned f = 1; f < def.count; ++f)
            plain = plain && MSG_FIELD_KIND_GET(def.fields[f]) <= MSG_FIELD_WORDS1;
        if (plain) {
            known = { (u8)id, (u8)(id >> 8) };
            known.resize(2 + 4 * (def.count - 1));
        }
    }
    ASSERT_FALSE(known.empty());
    u32 state = ~0u;
    EXPECT_TRUE(DecodeOnGameChannel(known, &state));
    EXPECT_EQ(state, (u32)MSGCONN_ERROR_NONE);

    for (u32 id : { 79u, 85u, 127u, 330u, 474u, 487u, 488u, 1000u }) {
        SCOPED_TRACE(id);
        std::vector<u8> hole = known;
        hole.push_back((u8)id);
        hole.push_back((u8)(id >> 8));
        EXPECT_FALSE(DecodeOnGameChannel(hole, &state));
        EXPECT_EQ(state, (u32)MSGCONN_ERROR_UNKNOWN);
    }
}

//============================================================================
// Property slots
//============================================================================
TEST(MainRegister, AgentPartyAndTradeSlotsAreCreatedAndDestroyed) {
    PropContext * context = PropContextCreate(0);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context->slots[PROP_SLOT_AGENT], nullptr);
    EXPECT_NE(context->slots[PROP_SLOT_PARTY], nullptr);
    EXPECT_NE(context->slots[PROP_SLOT_TRADE], nullptr);
    PropContextDestroy(context);
}

namespace {

// The nine components' slots.
const unsigned kComponentSlots[] = {
    PROP_SLOT_ACCOUNT, PROP_SLOT_CHAR,    PROP_SLOT_CINEMATIC, PROP_SLOT_GADGET, PROP_SLOT_GUILD,
    PROP_SLOT_ITEM,    PROP_SLOT_MISSION, PROP_SLOT_PARTY,     PROP_SLOT_TRADE,
};

// What the account, character and mission clients' slot procedures did, in order.
std::vector<std::string> g_slotCalls;

template <unsigned Slot, void * (*Create)()>
void * RecordCreate () {
    g_slotCalls.push_back("create " + std::to_string(Slot));
    return Create();
}

template <unsigned Slot, void (*Destroy)(void *)>
void RecordDestroy (void * context) {
    g_slotCalls.push_back("destroy " + std::to_string(Slot));
    Destroy(context);
}

// Puts recorders before the three clients' own procedures while it lives.
class CRecordedSlots {
public:
    CRecordedSlots () {
        g_slotCalls.clear();
        PropRegisterCreateProc(PROP_SLOT_ACCOUNT, RecordCreate<PROP_SLOT_ACCOUNT, AccountCliContextCreate>);
        PropRegisterDestroyProc(PROP_SLOT_ACCOUNT, RecordDestroy<PROP_SLOT_ACCOUNT, AccountCliContextDestroy>);
        PropRegisterCreateProc(PROP_SLOT_CHAR, RecordCreate<PROP_SLOT_CHAR, CharCliContextCreate>);
        PropRegisterDestroyProc(PROP_SLOT_CHAR, RecordDestroy<PROP_SLOT_CHAR, CharCliContextDestroy>);
        PropRegisterCreateProc(PROP_SLOT_MISSION, RecordCreate<PROP_SLOT_MISSION, MissionCliContextCreate>);
        PropRegisterDestroyProc(PROP_SLOT_MISSION, RecordDestroy<PROP_SLOT_MISSION, MissionCliContextDestroy>);
    }
    ~CRecordedSlots () {
        AccountCliRegister();
        CharCliRegister();
        MissionCliRegister();
    }
};

} // namespace

TEST(MainRegister, EveryComponentHasItsSlotInEachContextButABareOne) {
    CRecordedSlots recorded;
    PropContext *  context = PropContextCreate(0);
    for (unsigned slot : kComponentSlots)
        EXPECT_NE(context->slots[slot], nullptr) << slot;
    PropContext * bare = PropContextCreate(PROP_FLAG_NO_CREATE);
    for (unsigned slot = 0; slot < PROP_SLOTS; ++slot)
        EXPECT_EQ(bare->slots[slot], nullptr) << slot;
    // The bare context's creation ran no procedure.
    const std::vector<std::string> created = { "create 10", "create 11", "create 17" };
    EXPECT_EQ(g_slotCalls, created);
    PropContextDestroy(bare);
    PropContextDestroy(context);
}

TEST(MainRegister, TheCharacterClientGoesAfterTheMissionClientAndBeforeTheAccountClient) {
    CRecordedSlots recorded;
    PropContext *  context = PropContextCreate(0);
    g_slotCalls.clear();
    PropContextDestroy(context);
    const std::vector<std::string> destroyed = { "destroy 17", "destroy 11", "destroy 10" };
    EXPECT_EQ(g_slotCalls, destroyed);
}

//============================================================================
// The cinematic statements
//============================================================================
TEST(MainRegister, CinematicStatements) {
    unsigned set = 0;
    for (unsigned statement = 0; statement < CINE_STATEMENTS; ++statement) {
        const CineStatementField * def = CineStatementTable[statement];
        if (!def)
            continue;
        ++set;
        SCOPED_TRACE(statement);
        EXPECT_EQ(def[0].fieldId, 0u);
        EXPECT_EQ(def[0].kind, (u32)CINE_VALUE_U8);
        unsigned n = 0;
        while (def[n].fieldId != CINE_FIELD_END) {
            ASSERT_LT(def[n].fieldId, 24u);
            ASSERT_LT(def[n].kind, 5u);
            ++n;
        }
        EXPECT_EQ(def[n].kind, (u32)CINE_VALUE_END);
    }
    EXPECT_EQ(set, 49u);

    // {field id, kind} in stream order before the end element.
    struct Case {
        unsigned                                   statement;
        std::vector<std::pair<unsigned, unsigned>> fields;
    };
    const Case cases[] = {
        { 0, {} },
        { 1, { { 0, 0 }, { 23, 0 }, { 1, 0 }, { 2, 2 }, { 16, 2 } } },
        { 8, { { 0, 0 }, { 19, 0 }, { 20, 2 }, { 21, 2 }, { 22, 2 } } },
        { 9, { { 0, 0 }, { 19, 0 }, { 20, 2 }, { 21, 2 } } },
        { 17, { { 0, 0 }, { 23, 0 }, { 1, 0 }, { 2, 2 }, { 16, 2 }, { 17, 4 }, { 18, 0 } } },
        { 23, { { 0, 0 }, { 23, 0 }, { 1, 0 }, { 2, 2 }, { 7, 1 }, { 8, 1 }, { 9, 0 }, { 10, 0 } } },
        { 28, { { 0, 0 }, { 23, 0 }, { 1, 0 }, { 2, 2 } } },
        { 30, { { 0, 0 }, { 23, 0 }, { 1, 0 }, { 2, 2 }, { 14, 0 }, { 13, 0 } } },
        { 35, {} },
        { 41, { { 0, 0 }, { 23, 0 }, { 1, 0 }, { 2, 2 }, { 16, 2 }, { 17, 3 }, { 18, 3 } } },
        { 76, { { 0, 0 }, { 23, 0 }, { 1, 0 }, { 2, 2 }, { 16, 3 }, { 17, 3 }, { 18, 1 } } },
        { 86, { { 0, 0 }, { 23, 0 }, { 1, 0 }, { 2, 2 }, { 16, 0 }, { 17, 0 }, { 18, 0 } } },
        { 87, {} },
        { 94, {} },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.statement);
        const CineStatementField * def = CineStatementTable[c.statement];
        if (c.fields.empty()) {
            EXPECT_EQ(def, nullptr);
            continue;
        }
        ASSERT_NE(def, nullptr);
        for (size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(def[i].fieldId, c.fields[i].first) << i;
            EXPECT_EQ(def[i].kind, c.fields[i].second) << i;
        }
        EXPECT_EQ(def[c.fields.size()].fieldId, (u32)CINE_FIELD_END);
    }
}

//============================================================================
// The item types
//============================================================================
// The tables derived from the constant tables are there before the first
// context: nothing in this program builds them but the start-up table.
TEST(MainRegister, ConstantTablesDerivedBeforeMain) {
    unsigned cursor = 0;
    EXPECT_EQ(ConstAttribEnumByProfession(1, &cursor), 20u);
    EXPECT_EQ(ConstAttribEnumByProfession(1, &cursor), 21u);
    int value = -1;
    EXPECT_TRUE(TokenTableFindExact(*ConstGetMarkupTokens(), L"{sc}", &value));
    EXPECT_EQ(value, 1);
}

TEST(MainRegister, ItemTypes) {
    struct Case {
        unsigned type;
        ItemType record;
    };
    const Case cases[] = {
        { 0, { 2, 37284, 0x2, 0 } },
        { 1, { 0, 100298, 0, 0x400 } },
        { 3, { 9, 100298, 0, 0 } },     // keeps the defaults
        { 6, { 0, 100298, 0x800, 0x400 } },
        { 14, { 9, 100298, 0, 0 } },
        { 22, { 0, 37314, 0x2000000, 0x365 } },
        { 23, { 9, 100298, 0, 0 } },
        { 26, { 0, 37317, 0x2200000, 0x1e5 } },
        { 41, { 9, 56061, 0, 0x400 } },
        { 43, { 9, 69414, 0x1000000, 0 } },
        { 44, { 7, 89031, 0x2, 0x2 } },
        { 45, { 8, 89032, 0x2, 0x2 } },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.type);
        const ItemType & got = ItemTypeTable[c.type];
        EXPECT_EQ(got.slot, c.record.slot);
        EXPECT_EQ(got.nameTextId, c.record.nameTextId);
        EXPECT_EQ(got.flags, c.record.flags);
        EXPECT_EQ(got.testFlags, c.record.testFlags);
    }

    // Slots and slot bits, a type beyond the table included.
    EXPECT_EQ(ItemTypeGetEquipSlot(4), 5u);
    EXPECT_EQ(ItemTypeGetEquipSlotMask(4), 0x20u);
    EXPECT_EQ(ItemTypeGetEquipSlotMask(1), 0x1u);
    EXPECT_EQ(ItemTypeGetEquipSlotMask(45), 0x100u);
    EXPECT_EQ(ItemTypeGetEquipSlotMask(8), 0u);
    EXPECT_EQ(ItemTypeGetEquipSlot(46), 9u);
    EXPECT_EQ(ItemTypeGetEquipSlotMask(46), 0u);
    EXPECT_EQ(ItemTypeGetEquipSlotMask(0xFFFFFFFF), 0u);
    EXPECT_EQ(ItemTypeGetNameText(2), 37285u);
    EXPECT_EQ(ItemTypeGetNameText(46), 100298u);
    EXPECT_TRUE(ItemTypeTestFlag(12, 0x100));
    EXPECT_FALSE(ItemTypeTestFlag(12, 0x80));
    EXPECT_FALSE(ItemTypeTestFlag(46, 0x400));
}

// The download sorter's kinds reach the file client: a server map is
// refused, a map waits for the interactive context, a plain file is neither.
TEST(MainRegister, TheFileClientKnowsTheKindsOfTheDownloadSorter) {
    struct Case {
        std::string  content;
        const char * forbidden;
        unsigned     flags;
    };
    const Case cases[] = {
        { std::string("ffxq\x01", 5) + std::string(64, 'm'), "Server map", 0 },
        { std::string("ffxq\x03", 5) + std::string(64, 'm'), nullptr, FC_EXPAND_INTERACTIVE },
        { std::string(64, 'p'), nullptr, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.content.substr(0, 5));
        unsigned     type = 0;
        const char * what = FcExpandForbiddenKind((unsigned)c.content.size(), c.content.data(), &type);
        EXPECT_STREQ(what, c.forbidden);
        if (!c.forbidden) {
            EXPECT_EQ(FcExpandKindFlags((unsigned)c.content.size(), c.content.data()) & FC_EXPAND_INTERACTIVE,
                      c.flags);
        }
    }
}

// The file client's context is the event engine's, and its drain runs when
// that context quits.
namespace {
int g_mainFcDrains;
void MainFcTestDrain () {
    ++g_mainFcDrains;
}
} // namespace

TEST(MainRegister, TheFileClientSeesTheEventContextsAndTheirQuit) {
    g_mainFcDrains = 0;
    CEventDrive    drive;
    drive.Start();
    void *         active   = nullptr;
    EventContext * expected = nullptr;
    drive.InTurn([&] {
        active   = FcContextActive();
        expected = EventContextGetActive();
        FcContextOnQuit(MainFcTestDrain);
    });
    EXPECT_NE(active, nullptr);
    EXPECT_EQ(active, (void *)expected);
    EXPECT_EQ(g_mainFcDrains, 0);
    drive.Quit();
    EXPECT_EQ(g_mainFcDrains, 1);
}
