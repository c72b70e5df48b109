// GcGamePeerFixture: what the tests that meet the scripted game peer share: its channel, the hand-over record and word helpers.
#pragma once

#include "Base/Rtl/Product.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Net/GameLib/GcGameMsg.h"
#include "Net/Msg/Msg.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

void GamePutLe32 (std::vector<u8> * out, u32 value) {
    for (unsigned i = 0; i < 4; ++i)
        out->push_back((u8)(value >> (8 * i)));
}

u32 GameWord (const std::vector<u8> & data, unsigned offset) {
    u32 value = 0;
    for (unsigned i = 0; i < 4 && offset + i < data.size(); ++i)
        value |= (u32)data[offset + i] << (8 * i);
    return value;
}

// The game channel's reports (client messages 10 and 11) are registered
// before main in the program; a test program registers them once.
void GameEnsureReportTables () {
    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(0, 0, &largest);
    bool         has     = channel && channel->m_sendMsgs.Count() > 11 && channel->m_sendMsgs[10].count;
    if (channel)
        MsgChannelRelease(channel);
    if (!has)
        GcGameMsgRegister();
}

// The game channel as start-up leaves it: the reports and the hand-over's own messages.
void GameEnsureChannel () {
    GameEnsureReportTables();
    GcGameCmdRegister();
}

// The 64 bytes a game server must see first, built from the values the test
// handed out rather than from the client's state.
std::vector<u8> GameHandOverBytes (u32 value1, u32 map, u32 value3, const u8 accountId[16], const u8 characterId[16],
                                   u32 value4, u32 value5) {
    std::vector<u8> bytes;
    GamePutLe32(&bytes, 0x000C0500);
    GamePutLe32(&bytes, ProgramGetBuild());
    GamePutLe32(&bytes, ProgramGetId());
    GamePutLe32(&bytes, value1);
    GamePutLe32(&bytes, map);
    GamePutLe32(&bytes, value3);
    bytes.insert(bytes.end(), accountId, accountId + 16);
    bytes.insert(bytes.end(), characterId, characterId + 16);
    GamePutLe32(&bytes, value4);
    GamePutLe32(&bytes, value5);
    return bytes;
}

} // namespace
