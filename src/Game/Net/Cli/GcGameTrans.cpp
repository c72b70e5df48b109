// GcGameTrans: the transfer request, the one transaction that goes to a game server.
// Its connect step is the hand-over itself; the key exchange's outcome completes it.
#include "Game/Net/Cli/GcGameCmd.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Product.h"
#include "Game/Net/Cli/GcAccount.h"
#include "Game/Net/Cli/GcTrans.h"

#include <string.h>

// The result a transfer to an address that can name no server ends with:
// the same as a connect that failed.
#define TRANSFER_BAD_ADDRESS 5

namespace {

class GcTransTransfer : public GcTrans {
public:
    GcTransTransfer(u32 value1, u32 map, const ExeAddr & addr, u32 value3, u32 value4, u32 value5)
        : GcTrans(GC_TRANS_GAME_WORD(GC_TRANS_TRANSFER), GC_PROTOCOL_GAME), m_addr(addr) {
        memset(&m_event, 0, sizeof(m_event));
        m_event.value1 = value1;
        m_event.map    = map;
        memcpy(m_event.address, &addr, sizeof(m_event.address));
        m_event.value3 = value3;
        m_event.value4 = value4;
        m_event.value5 = value5;
    }

    bool OnConnect () override {
        // The previous hand-over's socket record must be closed first: one
        // game connection at a time.
        if (GcGameIsHandOverRunning())
            return false;
        GcGameClearRateSamples();
        if (m_addr.family != EXE_ADDR_FAMILY_INET || !m_addr.address) {
            LogPrint(LOG_ERROR, "GcTransTransfer: no game server address (family %u)", (unsigned)m_addr.family);
            m_error = TRANSFER_BAD_ADDRESS;
            return true;
        }
        GcHandOverRecord record;
        memset(&record, 0, sizeof(record));
        record.version   = GC_HAND_OVER_VERSION;
        record.build     = ProgramGetBuild();
        record.programId = ProgramGetId();
        record.value1    = m_event.value1;
        record.map       = m_event.map;
        record.value3    = m_event.value3;
        GcAccountGetIds(record.accountId, record.characterId);
        record.value4 = m_event.value4;
        record.value5 = m_event.value5;
        GcGameCmdHandOver(m_transId, &m_addr, sizeof(record), &record);
        return true;
    }

    // The hand-over was the request; the transaction waits for the key
    // exchange (or the server's message 10) to complete it.
    void OnSendTrans () override {}

    void OnPostEvent () override { PostResult(GC_KIND_TRANSFER, &m_event, sizeof(m_event)); }

private:
    ExeAddr          m_addr;
    GcTransferResult m_event;
};

} // namespace

void NetGameClientRequestTransfer (u32 value1, u32 map, const ExeAddr * addr, u32 value3, u32 value4, u32 value5) {
    ASSERT(addr);
    GcTransCancel(GC_CANCEL_GAME_AND_LEAVE);
    new GcTransTransfer(value1, map, *addr, value3, value4, value5);
    GcTransRunQueue();
}
