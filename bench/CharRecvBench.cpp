// CharRecvBench: 100,000 character-client messages of a game's usual mix decoded and handled on a socketless game connection, against decoding the same stream with handlers that only accept.
#include "Bench.h"
#include "BenchCharAgents.h"

#include "Game/Char/CharCliMsg.h"
#include "Net/Msg/MsgConnInt.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

enum { CHANNEL_ACCEPT = 0x56 };
static const unsigned kMessages = 100000;
static const unsigned kAgents   = 64;

static bool Accept (const void * record, void *) {
    BenchKeep(record);
    return true;
}

// The wire form: little-endian fields after a 16-bit id.
struct Wire {
    std::string bytes;
    Wire & Id (u16 id) { return U16(id); }
    Wire & U8 (u8 v) { bytes.append((const char *)&v, 1); return *this; }
    Wire & U16 (u16 v) { bytes.append((const char *)&v, 2); return *this; }
    Wire & U32 (u32 v) { bytes.append((const char *)&v, 4); return *this; }
    Wire & F32 (float v) { bytes.append((const char *)&v, 4); return *this; }
    Wire & Text (const wchar_t * text) {
        u16 units = (u16)wcslen(text);
        U16(units);
        for (u16 k = 0; k < units; ++k)
            U16((u16)text[k]);
        return *this;
    }
    Wire & Words (unsigned count, u32 first) {
        U16((u16)count);
        for (unsigned k = 0; k < count; ++k)
            U32(first + k);
        return *this;
    }
};

// An agent event of the kinds a fight sends; 14 and 15 name an equipment
// slot as their source and are left out.
static u32 Event (u32 * seed) {
    u32 type = BenchRandom(seed, 38);
    return type < 14 ? type : type + 2;
}

// A recorded mix of a fight among a crowd: values and events of agents,
// skill use and recharge, adrenaline, stats, speech and the accumulated
// lists of a dialog. Agents are 1..kAgents.
static std::string Stream () {
    Wire     w;
    u32      seed = 7;
    unsigned made = 0;
    while (made < kMessages) {
        u32 agent = 1 + BenchRandom(&seed, kAgents);
        u32 other = 1 + BenchRandom(&seed, kAgents);
        switch (BenchRandom(&seed, 16)) {
            case 0: case 1: case 2:
                w.Id(162).U32(16).U32(agent).F32(0.5f); break;
            case 3: case 4:
                w.Id(160).U32(Event(&seed)).U32(agent).U32(other).U32(seed & 0xFF); break;
            case 5:
                w.Id(159).U32(Event(&seed)).U32(agent).U32(3); break;
            case 6:
                w.Id(163).U32(33).U32(agent).U32(other).F32(0.25f); break;
            case 7:
                w.Id(228).U32(agent).U16(10).U32(0); ++made;
                w.Id(226).U32(agent).U16(10).U32(0); break;
            case 8:
                w.Id(229).U32(agent).U16(10).U32(0).U32(5); break;
            case 9:
                w.Id(207).U32(agent).U32(12); break;
            case 10:
                w.Id(238).U32(BenchRandom(&seed, 15)).U32(1); break;
            case 11:
                w.Id(147).U32(agent).U32(seed & 0xFFFF); break;
            case 12:
                w.Id(165).U32(agent).Text(L"Hold the line!"); break;
            case 13:
                w.Id(166).U32(agent).U8(1).U8(2); break;
            case 14:
                w.Id(215).Words(4, seed & 0xFF); ++made;
                w.Id(202).U8(5).F32(1.5f); break;
            default:
                w.Id(240).U32(agent).U32(seed & 0xF); break;
        }
        ++made;
    }
    return w.bytes;
}

// A socketless connection on the channel; records decode as from a server.
static MsgConn * Open (u32 channelId) {
    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(channelId, 0, &largest);
    MsgConn *    conn    = (MsgConn *)malloc(MsgConnAllocBytes(largest));
    MsgConnInitFields(conn, nullptr, channelId, channel, nullptr);
    conn->mode = MSGCONN_MODE_ENCRYPTED;
    return conn;
}

static void Close (MsgConn * conn) {
    MsgChannelRelease(conn->channel);
    conn->queueLink.Unlink();
    free(conn);
}

static bool Feed (MsgConn * conn, const std::string & stream) {
    conn->reader.in  = (const u8 *)stream.data();
    conn->reader.end = conn->reader.in + stream.size();
    bool sound       = MsgConnDispatchStream(conn, nullptr);
    conn->reader.in = conn->reader.end = nullptr;
    return sound;
}

int main () {
    PropContext * context = BenchCharContextCreate();
    BenchCreateCharAgents(kAgents, [](unsigned) { return CHAR_CLASS_MONSTER_BASE; }, [](unsigned) { return 1u; });
    CharCliMsgRegister();

    // The same field definitions on a channel of their own whose handlers
    // only accept.
    unsigned                largest;
    MsgChannel *            game = MsgChannelAcquire(GAME_CHANNEL, 0, &largest);
    std::vector<MsgRecvDef> accept;
    for (unsigned id = 48; id <= 253; ++id) {
        if (const MsgRecvDef * def = MsgChannelGetRecvDef(game, id))
            accept.push_back({ def->fields, def->count, Accept });
    }
    MsgChannelRelease(game);
    MsgChannelRegister(CHANNEL_ACCEPT, 0, nullptr, 0, accept.data(), (unsigned)accept.size());

    const std::string stream = Stream();
    MsgConn *         real   = Open(GAME_CHANNEL);
    MsgConn *         bare   = Open(CHANNEL_ACCEPT);
    bool              sound  = true;
    double handled = BenchTime([&] { sound &= Feed(real, stream); });
    double decoded = BenchTime([&] { sound &= Feed(bare, stream); });
    if (!sound) {
        printf("CharRecvBench: the stream did not decode\n");
        return 1;
    }
    BenchReport("char messages decoded and handled", handled, "decoded, handlers only accept", decoded, kMessages);
    Close(real);
    Close(bare);
    BenchCharContextDestroy(context);
    return 0;
}
