// GcAuthMsg: the authentication channel's message definitions.
#include "Game/Net/Cli/GcAuthMsg.h"
#include "Game/Net/Cli/GcAuthRecv.h"

#include "Net/Msg/Msg.h"

// The channel carries exactly the messages the client sends and handles:
// 32 client-to-server and 28 server-to-client definitions. Counts of 44 and
// 31 have been quoted for this channel, but no more messages than these are
// known to either side, so only these are registered; an id outside them is
// an unknown message and ends the connection.
//
// Field words: 0x404 a u32, 0x204 a u16, 0x104 a byte, 0xN05 a fixed blob of
// N bytes, 0xN17 a string of fewer than N characters, 0xN0b and 0x6 a counted
// run of at most N bytes (0xN2b of N u32), 0xN0c N repetitions of the fields
// after it.

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send0[]  = { 0, 0x404 };
static const u32 s_send1[]  = { 1, 0x2017, 0x2017 };
static const u32 s_send2[]  = { 2, 0x404, 0x1005 };
static const u32 s_send4[]  = { 4, 0x404 };
static const u32 s_send5[]  = { 5, 0x404, 0x404, 0x1405, 0x1405, 0x4017 };
static const u32 s_send7[]  = { 7, 0x404, 0x1417 };
static const u32 s_send9[]  = { 9, 0x404, 0x1417, 0x400b, 0x6 };
static const u32 s_send10[] = { 10, 0x404, 0x1417 };
static const u32 s_send11[] = { 11, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_send12[] = { 12, 0x404, 0x404, 0x1005 };
static const u32 s_send13[] = { 13, 0x404 };
static const u32 s_send14[] = { 14, 0x404 };
static const u32 s_send17[] = { 17, 0x10017 };
static const u32 s_send22[] = { 22, 0x404 };
static const u32 s_send23[] = { 23, 0x404 };
static const u32 s_send24[] = { 24, 0x404, 0x4017 };
static const u32 s_send25[] = { 25, 0x404, 0x404, 0x1405, 0x1405 };
static const u32 s_send26[] = { 26, 0x404, 0x404, 0x1417, 0x1417 };
static const u32 s_send27[] = { 27, 0x404, 0x1005, 0x1417 };
static const u32 s_send32[] = { 32, 0x404, 0x2000b, 0x6 };
static const u32 s_send33[] = { 33, 0x404, 0x404 };
static const u32 s_send35[] = { 35, 0x404 };
static const u32 s_send37[] = { 37, 0x404, 0x404, 0x404, 0x404, 0x404, 0x1005 };
static const u32 s_send38[] = { 38, 0x104 };
static const u32 s_send39[] = { 39, 0x404 };
static const u32 s_send41[] = { 41, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_send42[] = { 42, 0x404, 0x1417, 0x1417 };
static const u32 s_send44[] = { 44, 0x404, 0x805, 0x404, 0x802b, 0x6, 0x802b, 0x6 };
static const u32 s_send45[] = { 45, 0x404 };
static const u32 s_send53[] = { 53, 0x404 };
static const u32 s_send55[] = { 55, 0x404, 0x1417, 0x1417 };
static const u32 s_send56[] = { 56, 0x404, 0x1005, 0x1005, 0x1417, 0x2017 };

static const MsgSendDef s_sendDefs[] = {
    { s_send0, arrsize(s_send0) },   { s_send1, arrsize(s_send1) },   { s_send2, arrsize(s_send2) },
    { s_send4, arrsize(s_send4) },   { s_send5, arrsize(s_send5) },   { s_send7, arrsize(s_send7) },
    { s_send9, arrsize(s_send9) },   { s_send10, arrsize(s_send10) }, { s_send11, arrsize(s_send11) },
    { s_send12, arrsize(s_send12) }, { s_send13, arrsize(s_send13) }, { s_send14, arrsize(s_send14) },
    { s_send17, arrsize(s_send17) }, { s_send22, arrsize(s_send22) }, { s_send23, arrsize(s_send23) },
    { s_send24, arrsize(s_send24) }, { s_send25, arrsize(s_send25) }, { s_send26, arrsize(s_send26) },
    { s_send27, arrsize(s_send27) }, { s_send32, arrsize(s_send32) }, { s_send33, arrsize(s_send33) },
    { s_send35, arrsize(s_send35) }, { s_send37, arrsize(s_send37) }, { s_send38, arrsize(s_send38) },
    { s_send39, arrsize(s_send39) }, { s_send41, arrsize(s_send41) }, { s_send42, arrsize(s_send42) },
    { s_send44, arrsize(s_send44) }, { s_send45, arrsize(s_send45) }, { s_send53, arrsize(s_send53) },
    { s_send55, arrsize(s_send55) }, { s_send56, arrsize(s_send56) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv0[]  = { 0, 0x404 };
static const u32 s_recv1[]  = { 1, 0x404, 0x404 };
static const u32 s_recv2[]  = { 2, 0x404, 0x404 };
static const u32 s_recv3[]  = { 3, 0x404, 0x404 };
static const u32 s_recv4[]  = { 4, 0x404, 0x80017 };
static const u32 s_recv7[]  = { 7, 0x404, 0x1005, 0x404, 0x1417, 0x400b, 0x6 };
static const u32 s_recv8[]  = { 8, 0x404, 0x404, 0x1805, 0x404 };
static const u32 s_recv9[]  = { 9, 0x404, 0x404, 0x404, 0x1805, 0x404 };
static const u32 s_recv10[] = { 10, 0x404, 0x404, 0x1005, 0x1417 };
static const u32 s_recv11[] = { 11, 0x404, 0x1005, 0x1417, 0x1417 };
static const u32 s_recv12[] = { 12, 0x404, 0x1417, 0x10017 };
static const u32 s_recv13[] = { 13, 0x404, 0x404, 0x10017, 0x10017 };
static const u32 s_recv16[] = { 16, 0x404, 0x404, 0x1005, 0x1417, 0x1417, 0x10017 };
static const u32 s_recv17[] = {
    17, 0x404, 0x404, 0x404, 0x805, 0x805, 0x1005, 0x1005, 0x404, 0xc80b, 0x6, 0x104, 0x404,
};
static const u32 s_recv18[] = { 18, 0x404, 0x404, 0x1005, 0x1417, 0x1417, 0x10017 };
static const u32 s_recv19[] = { 19, 0x404 };
static const u32 s_recv20[] = { 20, 0x404, 0x404 };
static const u32 s_recv22[] = { 22, 0x404, 0x8000b, 0x6 };
static const u32 s_recv23[] = { 23, 0x10000b, 0x6 };
static const u32 s_recv24[] = { 24, 0x404, 0x805, 0x805, 0xc80b, 0x6 };
static const u32 s_recv26[] = { 26, 0x404, 0xb0c, 0x104, 0x104 };
static const u32 s_recv27[] = { 27, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv28[] = { 28, 0x404, 0x404 };
static const u32 s_recv29[] = { 29, 0x404, 0x404, 0x404 };
static const u32 s_recv32[] = { 32, 0x404, 0x204, 0x104, 0x104, 0x1417 };
static const u32 s_recv33[] = { 33, 0x404, 0x204, 0x104, 0x104, 0x1417 };
static const u32 s_recv35[] = { 35, 0x404, 0x404, 0x1005, 0x1005, 0x1005, 0x1017 };
static const u32 s_recv38[] = { 38, 0x404, 0x404 };

static const MsgRecvDef s_recvDefs[] = {
    { s_recv0, arrsize(s_recv0), GcAuthRecv0 },     { s_recv1, arrsize(s_recv1), GcAuthRecv1 },
    { s_recv2, arrsize(s_recv2), GcAuthRecv2 },     { s_recv3, arrsize(s_recv3), GcAuthRecv3 },
    { s_recv4, arrsize(s_recv4), GcAuthRecv4 },     { s_recv7, arrsize(s_recv7), GcAuthRecv7 },
    { s_recv8, arrsize(s_recv8), GcAuthRecv8 },     { s_recv9, arrsize(s_recv9), GcAuthRecv9 },
    { s_recv10, arrsize(s_recv10), GcAuthRecv10 },  { s_recv11, arrsize(s_recv11), GcAuthRecv11 },
    { s_recv12, arrsize(s_recv12), GcAuthRecv12 },  { s_recv13, arrsize(s_recv13), GcAuthRecv13 },
    { s_recv16, arrsize(s_recv16), GcAuthRecv16 },  { s_recv17, arrsize(s_recv17), GcAuthRecv17 },
    { s_recv18, arrsize(s_recv18), GcAuthRecv18 },  { s_recv19, arrsize(s_recv19), GcAuthRecv19 },
    { s_recv20, arrsize(s_recv20), GcAuthRecv20 },  { s_recv22, arrsize(s_recv22), GcAuthRecv22 },
    { s_recv23, arrsize(s_recv23), GcAuthRecv23 },  { s_recv24, arrsize(s_recv24), GcAuthRecv24 },
    { s_recv26, arrsize(s_recv26), GcAuthRecv26 },  { s_recv27, arrsize(s_recv27), GcAuthRecv27 },
    { s_recv28, arrsize(s_recv28), GcAuthRecv28 },  { s_recv29, arrsize(s_recv29), GcAuthRecv29 },
    { s_recv32, arrsize(s_recv32), GcAuthRecv32 },  { s_recv33, arrsize(s_recv33), GcAuthRecv33 },
    { s_recv35, arrsize(s_recv35), GcAuthRecv35 },  { s_recv38, arrsize(s_recv38), GcAuthRecv38 },
};

//============================================================================
// Registration
//============================================================================
void GcAuthMsgRegister () {
    MsgChannelRegister(GC_AUTH_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}

void GcAuthMsgUnregister () {
    MsgChannelUnregister(GC_AUTH_CHANNEL, 0);
}
