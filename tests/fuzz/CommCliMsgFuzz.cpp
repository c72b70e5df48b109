// CommCliMsgFuzz: the game server's requests for kept chat lines (message 262) decoded by the game channel's tables
// and answered from the ring of the lines sent.
#include "FuzzGameConn.h"

#include "Base/Rtl/Prop.h"
#include "Game/Comm/CommCli.h"
#include "Game/Comm/CommCliForTest.h"
#include "Game/Comm/CommMsg.h"
#include "Net/Msg/MsgConnInt.h"

static unsigned s_sent;
static bool     s_cleared;

// A passed-on text is one of the lines sent, and one the ring still holds:
// among the newest COMM_CLI_HISTORY, never one from before a clearing.
static void FuzzPassOn (const wchar_t * text) {
    FUZZ_CHECK(!s_cleared);
    FUZZ_CHECK(text[0] == L'L');
    unsigned        line  = 0;
    const wchar_t * digit = text + 1;
    FUZZ_CHECK(*digit);
    for (; *digit; ++digit) {
        FUZZ_CHECK(*digit >= L'0' && *digit <= L'9');
        line = line * 10 + (unsigned)(*digit - L'0');
    }
    FUZZ_CHECK(line < s_sent);
    FUZZ_CHECK(line + COMM_CLI_HISTORY >= s_sent);
}

// The input: one byte choosing where the stream splits in two (scaled over
// its length), one byte whose low six bits are the number of lines sent
// before the stream and whose top bit clears them again, then the stream as
// the decoder sees it after deciphering.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t * data, size_t size) {
    if (size < 2 || size > 1 << 16)
        return 0;
    static bool s_registered = [] {
        CommMsgRegister();
        CommCliSetPassOnForTest(FuzzPassOn);
        return true;
    }();
    (void)s_registered;

    CommCliReset();
    s_sent    = data[1] & 0x3F;
    s_cleared = (data[1] & 0x80) != 0;
    for (unsigned line = 0; line < s_sent; ++line) {
        // Built by hand: the fuzz build's wchar_t is two bytes, which the C library's formatting does not know.
        wchar_t  text[8];
        unsigned at = 0;
        text[at++]  = L'L';
        if (line >= 10)
            text[at++] = (wchar_t)(L'0' + line / 10);
        text[at++] = (wchar_t)(L'0' + line % 10);
        text[at]   = 0;
        CommCliSend(text, 0);
    }
    if (s_cleared)
        CommCliClearHistory();

    PropContext * props = PropContextCreate(0);
    PropContextSet(props);
    MsgConn *      conn    = FuzzGameConnOpen();
    const unsigned bytes   = (unsigned)size - 2;
    const unsigned cut     = (unsigned)(data[0] * (bytes + 1) / 256);
    const unsigned cuts[3] = { 0, cut, bytes };
    bool           sound   = true;
    for (unsigned piece = 0; piece < 2 && sound; ++piece) {
        FuzzBlock block(data + 2 + cuts[piece], cuts[piece + 1] - cuts[piece]);
        conn->reader.in  = block.data;
        conn->reader.end = block.data + block.bytes;
        sound            = MsgConnDispatchStream(conn, nullptr);
        conn->reader.in = conn->reader.end = nullptr;
    }
    // The handler never drops the connection: only the decoder may stop it.
    FUZZ_CHECK(sound == !conn->errorState);
    FUZZ_CHECK(conn->errorState != MSGCONN_ERROR_REFUSED);
    FuzzGameConnClose(conn);
    PropContextSet(nullptr);
    PropContextDestroy(props);
    CommCliReset();
    return 0;
}
