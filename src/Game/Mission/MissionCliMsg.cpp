// MissionCliMsg: the game-channel message definitions of the mission client and their handlers.
#include "Game/Mission/MissionCliMsg.h"

#include "Net/Msg/Msg.h"

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send136[] = { 136 };
static const u32 s_send137[] = { 137 };
static const u32 s_send138[] = { 138 };
static const u32 s_send139[] = { 139, 0x1417, 0x805, 0x404 };
static const u32 s_send140[] = { 140 };
static const u32 s_send141[] = { 141, 0x204, 0x104 };
static const u32 s_send142[] = { 142, 0x404 };
static const u32 s_send143[] = { 143 };
static const u32 s_send144[] = { 144, 0x1005 };
static const u32 s_send145[] = { 145, 0x104, 0x104 };
static const u32 s_send146[] = { 146, 0x700b, 0x6 };
static const u32 s_send147[] = { 147, 0x204 };
static const u32 s_send148[] = { 148, 0x104 };
static const u32 s_send149[] = { 149, 0x104 };
static const u32 s_send150[] = { 150, 0x404, 0x204, 0x104 };

static const MsgSendDef s_sendDefs[] = {
    { s_send136, arrsize(s_send136) },
    { s_send137, arrsize(s_send137) },
    { s_send138, arrsize(s_send138) },
    { s_send139, arrsize(s_send139) },
    { s_send140, arrsize(s_send140) },
    { s_send141, arrsize(s_send141) },
    { s_send142, arrsize(s_send142) },
    { s_send143, arrsize(s_send143) },
    { s_send144, arrsize(s_send144) },
    { s_send145, arrsize(s_send145) },
    { s_send146, arrsize(s_send146) },
    { s_send147, arrsize(s_send147) },
    { s_send148, arrsize(s_send148) },
    { s_send149, arrsize(s_send149) },
    { s_send150, arrsize(s_send150) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv366[] = { 366, 0x104 };
static const u32 s_recv367[] = { 367 };
static const u32 s_recv368[] = { 368 };
static const u32 s_recv369[] = {
    369, 0x404, 0x104, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x204,
    0x204, 0x204, 0x204, 0x404, 0x104, 0x104, 0x404, 0x104,
};
static const u32 s_recv370[] = { 370, 0x404 };
static const u32 s_recv371[] = { 371, 0x404 };
static const u32 s_recv372[] = {
    372, 0x404, 0x104, 0x404, 0x404, 0x404, 0x404, 0x404, 0x404, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x204,
    0x204, 0x204, 0x204, 0x404, 0x104, 0x104, 0x404, 0x104,
};
static const u32 s_recv373[] = { 373, 0x404, 0x204, 0x104, 0x4017 };
static const u32 s_recv374[] = { 374, 0x404, 0x204 };
static const u32 s_recv375[] = { 375, 0x404, 0x204, 0x104, 0x4017 };
static const u32 s_recv376[] = {
    376, 0x204, 0x4017, 0x617, 0x204, 0x104, 0x104, 0x104, 0x104, 0x204, 0x204, 0x104, 0x104, 0x104, 0x104, 0x204,
    0x204, 0x404, 0x404, 0x404, 0x104,
};
static const u32 s_recv377[] = { 377, 0x404, 0x204, 0x104 };
static const u32 s_recv378[] = { 378, 0x104 };
static const u32 s_recv379[] = { 379 };
static const u32 s_recv380[] = { 380, 0x104, 0x104, 0x104, 0x104 };
static const u32 s_recv381[] = { 381, 0x1417 };
static const u32 s_recv382[] = { 382 };
static const u32 s_recv383[] = { 383, 0x404 };
static const u32 s_recv384[] = { 384, 0x7a17, 0x104, 0x404, 0x404 };
static const u32 s_recv385[] = { 385, 0x404 };
static const u32 s_recv386[] = { 386, 0x7a17, 0x104 };
static const u32 s_recv387[] = { 387, 0x8017, 0x404 };
static const u32 s_recv388[] = { 388, 0x8017, 0x10017 };
static const u32 s_recv389[] = { 389, 0x8017, 0x404 };
static const u32 s_recv390[] = { 390 };
static const u32 s_recv391[] = { 391, 0x404 };
static const u32 s_recv392[] = { 392, 0x1005, 0x1417, 0x204, 0x4000b, 0x6 };
static const u32 s_recv393[] = { 393 };
static const u32 s_recv394[] = { 394 };
static const u32 s_recv395[] = { 395, 0x404 };
static const u32 s_recv396[] = { 396, 0x104 };
static const u32 s_recv397[] = { 397, 0x204 };
static const u32 s_recv398[] = { 398 };
static const u32 s_recv399[] = { 399, 0x204, 0x204, 0x404 };
static const u32 s_recv400[] = { 400, 0x104, 0x404 };
static const u32 s_recv401[] = { 401, 0x204 };
static const u32 s_recv402[] = { 402, 0x204, 0x104, 0x104, 0x104, 0x404, 0x4017, 0x80c, 0x1417 };
static const u32 s_recv403[] = { 403, 0x204, 0x104 };
static const u32 s_recv404[] = { 404, 0x104 };
static const u32 s_recv405[] = { 405, 0x404, 0x12, 0x204, 0x104, 0x104, 0x805 };
static const u32 s_recv406[] = { 406, 0x4000b, 0x6 };
static const u32 s_recv407[] = { 407, 0x104, 0x204, 0x404 };
static const u32 s_recv408[] = { 408, 0x104 };
static const u32 s_recv409[] = { 409, 0x50, 0x204, 0x104, 0x404, 0x104, 0x104 };
static const u32 s_recv410[] = { 410, 0x404, 0x404 };
static const u32 s_recv411[] = { 411, 0x204 };
static const u32 s_recv412[] = { 412, 0x7a17 };
static const u32 s_recv413[] = {
    413, 0x404, 0x204, 0x204, 0x104, 0x104, 0x104, 0x20c, 0x104, 0x104, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204,
    0x104, 0x3017,
};
static const u32 s_recv414[] = { 414 };
static const u32 s_recv415[] = { 415, 0x100c, 0x204, 0x404 };
static const u32 s_recv416[] = { 416, 0x104, 0x7a17, 0x7a17, 0x104, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv417[] = { 417, 0x104 };
static const u32 s_recv418[] = { 418, 0x104, 0x104, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv419[] = { 419, 0x104, 0x7a17, 0x7a17 };
static const u32 s_recv420[] = {
    420, 0x50, 0x204, 0x104, 0x404, 0x104, 0x104, 0x404, 0x12, 0x204, 0x104, 0x104, 0x1417, 0x805,
};
static const u32 s_recv421[] = { 421, 0x1805, 0x404, 0x104, 0x204, 0x104, 0x404 };
static const u32 s_recv422[] = { 422, 0x104, 0x104, 0x404, 0x7a17, 0x404, 0x7a17, 0x404, 0x104, 0x104 };
static const u32 s_recv423[] = { 423, 0x104 };
static const u32 s_recv424[] = { 424, 0x104, 0x404 };
static const u32 s_recv425[] = { 425, 0x104, 0x404 };
static const u32 s_recv426[] = { 426, 0x104 };
static const u32 s_recv427[] = { 427, 0x404 };
static const u32 s_recv428[] = { 428, 0x204, 0x404, 0x404, 0x1417 };
static const u32 s_recv429[] = { 429, 0x204, 0x404, 0x104, 0x104, 0x104, 0x1417 };
static const u32 s_recv430[] = {
    430, 0x204, 0x104, 0x104, 0x104, 0x104, 0x104, 0x204, 0x104, 0x404, 0x404, 0x2017, 0x617,
};
static const u32 s_recv431[] = { 431, 0x7a17 };
static const u32 s_recv432[] = { 432, 0x404 };
static const u32 s_recv433[] = { 433, 0x204, 0x104, 0x404 };

//============================================================================
// Handlers
//
// Each takes the record of its message (MissionCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv366 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv367 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv368 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv369 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv370 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv371 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv372 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv373 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv374 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv375 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv376 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv377 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv378 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv379 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv380 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv381 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv382 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv383 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv384 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv385 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv386 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv387 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv388 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv389 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv390 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv391 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv392 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv393 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv394 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv395 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv396 (const void * record, void * userContext) { return true; }
// Accepted and ignored: the client has no use for this message.
static bool Recv397 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv398 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv399 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv400 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv401 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv402 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv403 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv404 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv405 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv406 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv407 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv408 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv409 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv410 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv411 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv412 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv413 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv414 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv415 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv416 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv417 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv418 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv419 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv420 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv421 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv422 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv423 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv424 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv425 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv426 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv427 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv428 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv429 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv430 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv431 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv432 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the mission client's handler comes later.
static bool Recv433 (const void * record, void * userContext) { return true; }

static const MsgRecvDef s_recvDefs[] = {
    { s_recv366, arrsize(s_recv366), Recv366 },
    { s_recv367, arrsize(s_recv367), Recv367 },
    { s_recv368, arrsize(s_recv368), Recv368 },
    { s_recv369, arrsize(s_recv369), Recv369 },
    { s_recv370, arrsize(s_recv370), Recv370 },
    { s_recv371, arrsize(s_recv371), Recv371 },
    { s_recv372, arrsize(s_recv372), Recv372 },
    { s_recv373, arrsize(s_recv373), Recv373 },
    { s_recv374, arrsize(s_recv374), Recv374 },
    { s_recv375, arrsize(s_recv375), Recv375 },
    { s_recv376, arrsize(s_recv376), Recv376 },
    { s_recv377, arrsize(s_recv377), Recv377 },
    { s_recv378, arrsize(s_recv378), Recv378 },
    { s_recv379, arrsize(s_recv379), Recv379 },
    { s_recv380, arrsize(s_recv380), Recv380 },
    { s_recv381, arrsize(s_recv381), Recv381 },
    { s_recv382, arrsize(s_recv382), Recv382 },
    { s_recv383, arrsize(s_recv383), Recv383 },
    { s_recv384, arrsize(s_recv384), Recv384 },
    { s_recv385, arrsize(s_recv385), Recv385 },
    { s_recv386, arrsize(s_recv386), Recv386 },
    { s_recv387, arrsize(s_recv387), Recv387 },
    { s_recv388, arrsize(s_recv388), Recv388 },
    { s_recv389, arrsize(s_recv389), Recv389 },
    { s_recv390, arrsize(s_recv390), Recv390 },
    { s_recv391, arrsize(s_recv391), Recv391 },
    { s_recv392, arrsize(s_recv392), Recv392 },
    { s_recv393, arrsize(s_recv393), Recv393 },
    { s_recv394, arrsize(s_recv394), Recv394 },
    { s_recv395, arrsize(s_recv395), Recv395 },
    { s_recv396, arrsize(s_recv396), Recv396 },
    { s_recv397, arrsize(s_recv397), Recv397 },
    { s_recv398, arrsize(s_recv398), Recv398 },
    { s_recv399, arrsize(s_recv399), Recv399 },
    { s_recv400, arrsize(s_recv400), Recv400 },
    { s_recv401, arrsize(s_recv401), Recv401 },
    { s_recv402, arrsize(s_recv402), Recv402 },
    { s_recv403, arrsize(s_recv403), Recv403 },
    { s_recv404, arrsize(s_recv404), Recv404 },
    { s_recv405, arrsize(s_recv405), Recv405 },
    { s_recv406, arrsize(s_recv406), Recv406 },
    { s_recv407, arrsize(s_recv407), Recv407 },
    { s_recv408, arrsize(s_recv408), Recv408 },
    { s_recv409, arrsize(s_recv409), Recv409 },
    { s_recv410, arrsize(s_recv410), Recv410 },
    { s_recv411, arrsize(s_recv411), Recv411 },
    { s_recv412, arrsize(s_recv412), Recv412 },
    { s_recv413, arrsize(s_recv413), Recv413 },
    { s_recv414, arrsize(s_recv414), Recv414 },
    { s_recv415, arrsize(s_recv415), Recv415 },
    { s_recv416, arrsize(s_recv416), Recv416 },
    { s_recv417, arrsize(s_recv417), Recv417 },
    { s_recv418, arrsize(s_recv418), Recv418 },
    { s_recv419, arrsize(s_recv419), Recv419 },
    { s_recv420, arrsize(s_recv420), Recv420 },
    { s_recv421, arrsize(s_recv421), Recv421 },
    { s_recv422, arrsize(s_recv422), Recv422 },
    { s_recv423, arrsize(s_recv423), Recv423 },
    { s_recv424, arrsize(s_recv424), Recv424 },
    { s_recv425, arrsize(s_recv425), Recv425 },
    { s_recv426, arrsize(s_recv426), Recv426 },
    { s_recv427, arrsize(s_recv427), Recv427 },
    { s_recv428, arrsize(s_recv428), Recv428 },
    { s_recv429, arrsize(s_recv429), Recv429 },
    { s_recv430, arrsize(s_recv430), Recv430 },
    { s_recv431, arrsize(s_recv431), Recv431 },
    { s_recv432, arrsize(s_recv432), Recv432 },
    { s_recv433, arrsize(s_recv433), Recv433 },
};

//============================================================================
// Registration
//============================================================================
void MissionCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
