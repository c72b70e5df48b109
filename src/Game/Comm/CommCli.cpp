// CommCli: the communication client: a typed chat line's road to the game server, the ring of the texts sent, and
// coded texts put into the chat window.
#include "Game/Comm/CommCli.h"
#include "Game/Comm/CommCliForTest.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommMsg.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcGameCmd.h"
#include "Net/Msg/Msg.h"

// The chat line's message and the player-name parameters the server's coded
// texts carry (kinds 13..15).
#define COMM_MSG_SEND        100
#define COMM_NAME_KIND_FIRST 13
#define COMM_NAME_KIND_LAST  15

// Module state shared by every event context; only the game context's
// thread touches it, so it takes no lock.
static wchar_t *             s_history[COMM_CLI_HISTORY];
static unsigned              s_next;
static CommCliPlayerNameProc s_playerName;
static CommCliPassOnProc     s_passOnForTest;
static CommCliBroadcastProc  s_broadcastForTest;

static void FreeHistory () {
    for (wchar_t *& text : s_history) {
        MemFree(text);
        text = nullptr;
    }
}

//============================================================================
// Sending and the ring
//============================================================================
void CommCliSend (const wchar_t * text, u32 channel) {
    ASSERT(text);
    // The copy is kept whatever the send does: the server may ask for it later.
    MemFree(s_history[s_next]);
    s_history[s_next] = StrDup(text);
    if (++s_next >= COMM_CLI_HISTORY)
        s_next = 0;

    CommSendMsg100 record;
    record.id = COMM_MSG_SEND;
    record.f1 = channel;
    StrCopy(record.f2, text, arrsize(record.f2));
    MsgConn * conn = GcGetGameConn();
    if (!conn) {
        // The chat window may still send between the connection's end and its next frame.
        LogPrint(LOG_ERROR, "CommCliSend (message %u): no game connection, nothing sent", COMM_MSG_SEND);
        return;
    }
    MsgConnSend(conn, sizeof(record), &record);
}

void CommCliClearHistory () {
    FreeHistory();
}

void CommCliReset () {
    s_next = 0;
    FreeHistory();
}

void CommCliPassOnText (u32 slot) {
    if (slot >= COMM_CLI_HISTORY) {
        LogPrint(LOG_ERROR, "CommCliPassOnText (message 262, slot %u): no such slot", slot);
        return;
    }
    // A slot emptied by a reset since the server saw its text: nothing to pass on.
    const wchar_t * text = s_history[slot];
    if (!text)
        return;
    if (s_passOnForTest)
        s_passOnForTest(text);
    else
        NetGameClientSendCommValue(text);
}

//============================================================================
// Lines for the chat window
//============================================================================
void CommCliSetPlayerNameProc (CommCliPlayerNameProc proc) {
    s_playerName = proc;
}

static const wchar_t * NoPlayerName (u32) {
    return nullptr;
}

void CommCliPostCodedText (u32 channel, const wchar_t * codedText) {
    ASSERT_TEXT(codedText && TextValidateCoded(codedText), "TextValidateCoded(codedText)");
    CommCliTextMsg msg;
    msg.channel = channel;
    msg.text    = TextBuildFromMarkup(codedText, COMM_NAME_KIND_FIRST, COMM_NAME_KIND_LAST,
                                   s_playerName ? s_playerName : NoPlayerName);
    if (s_broadcastForTest)
        s_broadcastForTest(COMM_CLI_MSG_TEXT, &msg);
    else
        FrameBroadcast(COMM_CLI_MSG_TEXT, &msg, nullptr);
}

//============================================================================
// Result texts
//============================================================================
struct CommResultText {
    u32 code;
    u32 textId;
};

static const CommResultText s_resultTexts[] = {
    { 2, 1646 },  { 118, 1646 }, { 21, 501 },  { 23, 501 },   { 28, 715 },   { 31, 1275 },
    { 36, 499 },  { 37, 500 },   { 44, 1268 }, { 52, 1922 },  { 53, 1920 },  { 54, 1921 },
    { 55, 1918 }, { 65, 1924 },  { 91, 502 },  { 117, 1919 }, { 123, 1294 }, { 231, 83574 },
};

// Every code the table does not name.
#define COMM_RESULT_TEXT_OTHER 1272

u32 CommCliGetResultText (u32 code) {
    for (const CommResultText & entry : s_resultTexts) {
        if (entry.code == code)
            return entry.textId;
    }
    return COMM_RESULT_TEXT_OTHER;
}

//============================================================================
// Test seams
//============================================================================
void CommCliSetPassOnForTest (CommCliPassOnProc proc) {
    s_passOnForTest = proc;
}

void CommCliSetBroadcastForTest (CommCliBroadcastProc proc) {
    s_broadcastForTest = proc;
}
