// ItemCliMsg: the game-channel message definitions of the item client and their handlers.
#include "Game/Item/ItemCliMsg.h"

#include "Net/Msg/Msg.h"

//============================================================================
// Client to server: {id, field words}
//============================================================================
static const u32 s_send101[] = { 101, 0x404 };
static const u32 s_send102[] = { 102, 0x404, 0x404, 0x104 };
static const u32 s_send103[] = { 103, 0x404, 0x104, 0x204, 0x104 };
static const u32 s_send104[] = { 104, 0x204 };
static const u32 s_send105[] = { 105, 0x404 };
static const u32 s_send106[] = { 106, 0x404, 0x42b, 0x6 };
static const u32 s_send107[] = { 107, 0x404, 0x104 };
static const u32 s_send108[] = { 108, 0x404, 0x404 };
static const u32 s_send109[] = { 109, 0x404, 0x404 };
static const u32 s_send110[] = { 110, 0x404, 0x404 };
static const u32 s_send111[] = { 111, 0x404, 0x404 };
static const u32 s_send112[] = { 112, 0x404 };
static const u32 s_send113[] = { 113, 0x104, 0x60c, 0x104, 0x404 };
static const u32 s_send114[] = { 114, 0x404, 0x204, 0x104 };
static const u32 s_send115[] = { 115, 0x204 };
static const u32 s_send116[] = { 116, 0x104, 0x104 };
static const u32 s_send117[] = { 117, 0x404, 0x404, 0x204, 0x104 };
static const u32 s_send119[] = { 119, 0x204, 0x404, 0x404 };
static const u32 s_send120[] = { 120 };
static const u32 s_send121[] = { 121 };
static const u32 s_send122[] = { 122 };
static const u32 s_send123[] = { 123, 0x104 };
static const u32 s_send124[] = { 124, 0x404, 0x404 };
static const u32 s_send125[] = { 125, 0x404, 0x204, 0x104 };
static const u32 s_send126[] = { 126, 0x404 };
static const u32 s_send127[] = { 127, 0x104, 0x404 };
static const u32 s_send128[] = { 128, 0x204, 0x404 };
static const u32 s_send129[] = { 129 };
static const u32 s_send130[] = { 130 };
static const u32 s_send131[] = { 131, 0x104 };
static const u32 s_send132[] = { 132, 0x104, 0x104 };
static const u32 s_send133[] = { 133, 0x204 };
static const u32 s_send134[] = { 134, 0x204, 0x204, 0x41b, 0x6, 0x104, 0x104, 0x104 };
static const u32 s_send135[] = { 135, 0x104, 0x104, 0x104 };

static const MsgSendDef s_sendDefs[] = {
    { s_send101, arrsize(s_send101) },
    { s_send102, arrsize(s_send102) },
    { s_send103, arrsize(s_send103) },
    { s_send104, arrsize(s_send104) },
    { s_send105, arrsize(s_send105) },
    { s_send106, arrsize(s_send106) },
    { s_send107, arrsize(s_send107) },
    { s_send108, arrsize(s_send108) },
    { s_send109, arrsize(s_send109) },
    { s_send110, arrsize(s_send110) },
    { s_send111, arrsize(s_send111) },
    { s_send112, arrsize(s_send112) },
    { s_send113, arrsize(s_send113) },
    { s_send114, arrsize(s_send114) },
    { s_send115, arrsize(s_send115) },
    { s_send116, arrsize(s_send116) },
    { s_send117, arrsize(s_send117) },
    { s_send119, arrsize(s_send119) },
    { s_send120, arrsize(s_send120) },
    { s_send121, arrsize(s_send121) },
    { s_send122, arrsize(s_send122) },
    { s_send123, arrsize(s_send123) },
    { s_send124, arrsize(s_send124) },
    { s_send125, arrsize(s_send125) },
    { s_send126, arrsize(s_send126) },
    { s_send127, arrsize(s_send127) },
    { s_send128, arrsize(s_send128) },
    { s_send129, arrsize(s_send129) },
    { s_send130, arrsize(s_send130) },
    { s_send131, arrsize(s_send131) },
    { s_send132, arrsize(s_send132) },
    { s_send133, arrsize(s_send133) },
    { s_send134, arrsize(s_send134) },
    { s_send135, arrsize(s_send135) },
};

//============================================================================
// Server to client: {id, field words}
//============================================================================
static const u32 s_recv309[] = { 309, 0x404, 0x204, 0x404 };
static const u32 s_recv310[] = { 310, 0x404 };
static const u32 s_recv311[] = { 311, 0x404, 0x404 };
static const u32 s_recv312[] = { 312, 0x404, 0x104, 0x817, 0x817, 0x817, 0x817 };
static const u32 s_recv313[] = { 313, 0x404, 0x404 };
static const u32 s_recv314[] = { 314, 0x404, 0x2017 };
static const u32 s_recv315[] = { 315, 0x404, 0x404 };
static const u32 s_recv316[] = { 316, 0x104, 0x404 };
static const u32 s_recv317[] = { 317, 0x404, 0x204, 0x104 };
static const u32 s_recv318[] = { 318, 0x204, 0x404, 0x204, 0x104 };
static const u32 s_recv319[] = { 319, 0x204, 0x104, 0x104, 0x204, 0x104, 0x404 };
static const u32 s_recv320[] = { 320, 0x204, 0x404 };
static const u32 s_recv321[] = { 321, 0x204, 0x404 };
static const u32 s_recv322[] = { 322, 0x204 };
static const u32 s_recv323[] = { 323, 0x204, 0x204 };
static const u32 s_recv324[] = { 324, 0x204, 0x104 };
static const u32 s_recv325[] = { 325, 0x204 };
static const u32 s_recv326[] = { 326, 0x204, 0x104, 0x204, 0x104, 0x404 };
static const u32 s_recv327[] = { 327, 0x204, 0x104, 0x404, 0x404 };
static const u32 s_recv328[] = { 328, 0x204, 0x104 };
static const u32 s_recv329[] = { 329, 0x204, 0x204, 0x104 };
static const u32 s_recv331[] = { 331, 0x204, 0x404, 0x204, 0x104 };
static const u32 s_recv332[] = { 332, 0x204, 0x104, 0x104 };
static const u32 s_recv333[] = { 333, 0x204, 0x404 };
static const u32 s_recv334[] = { 334, 0x204, 0x204 };
static const u32 s_recv335[] = { 335, 0x204, 0x404 };
static const u32 s_recv336[] = { 336, 0x204, 0x404 };
static const u32 s_recv337[] = { 337, 0x204, 0x404 };
static const u32 s_recv338[] = { 338, 0x204, 0x404, 0x404 };
static const u32 s_recv339[] = { 339, 0x204, 0x404, 0x204, 0x104 };
static const u32 s_recv340[] = { 340, 0x404, 0x104, 0x104 };
static const u32 s_recv341[] = { 341, 0x404, 0x404 };
static const u32 s_recv342[] = { 342, 0x404 };
static const u32 s_recv343[] = { 343, 0x404, 0x404, 0x404, 0x404 };
static const u32 s_recv344[] = { 344, 0x104, 0x104 };
static const u32 s_recv345[] = { 345, 0x404, 0x204 };
static const u32 s_recv346[] = { 346, 0x404, 0x104 };
static const u32 s_recv347[] = { 347, 0x404, 0x404 };
static const u32 s_recv348[] = { 348, 0x204, 0x70c, 0x104, 0x204, 0x104, 0x204, 0x204, 0x204, 0x204 };
static const u32 s_recv349[] = { 349, 0x404, 0x404 };
static const u32 s_recv350[] = { 350, 0x404, 0x404, 0x104, 0x104, 0x204, 0x204, 0x104, 0x404, 0x404 };
static const u32 s_recv351[] = { 351, 0x404, 0x404, 0x104, 0x104, 0x204, 0x204, 0x104, 0x404, 0x404 };
static const u32 s_recv352[] = { 352, 0x404, 0x404, 0x404, 0x4017, 0x400c, 0x404 };
static const u32 s_recv353[] = {
    353, 0x404, 0x404, 0x104, 0x104, 0x204, 0x204, 0x104, 0x404, 0x404, 0x404, 0x404, 0x4017, 0x400c, 0x404,
};
static const u32 s_recv354[] = {
    354, 0x404, 0x404, 0x104, 0x104, 0x204, 0x204, 0x104, 0x404, 0x404, 0x404, 0x404, 0x4017, 0x400c, 0x404,
};
static const u32 s_recv355[] = { 355, 0x204, 0x404, 0x32b, 0x6 };
static const u32 s_recv356[] = { 356 };
static const u32 s_recv357[] = { 357 };
static const u32 s_recv358[] = { 358 };
static const u32 s_recv359[] = { 359, 0x104 };
static const u32 s_recv360[] = { 360, 0x204, 0x204 };
static const u32 s_recv361[] = { 361, 0x104, 0x404 };
static const u32 s_recv362[] = { 362, 0x204, 0x404, 0x32b, 0x6 };
static const u32 s_recv363[] = { 363 };
static const u32 s_recv364[] = { 364 };
static const u32 s_recv365[] = { 365, 0x104 };

//============================================================================
// Handlers
//
// Each takes the record of its message (ItemCliRecvMsg<id>) and returns
// true to keep the connection reading.
//============================================================================
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv309 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv310 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv311 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv312 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv313 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv314 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv315 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv316 (const void * record, void * userContext) { return true; }
// Accepted and ignored: the client has no use for this message.
static bool Recv317 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv318 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv319 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv320 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv321 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv322 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv323 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv324 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv325 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv326 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv327 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv328 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv329 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv331 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv332 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv333 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv334 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv335 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv336 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv337 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv338 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv339 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv340 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv341 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv342 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv343 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv344 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv345 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv346 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv347 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv348 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv349 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv350 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv351 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv352 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv353 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv354 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv355 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv356 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv357 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv358 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv359 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv360 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv361 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv362 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv363 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv364 (const void * record, void * userContext) { return true; }
// LEAST STAND-IN: accepts the message; the item client's handler comes later.
static bool Recv365 (const void * record, void * userContext) { return true; }

static const MsgRecvDef s_recvDefs[] = {
    { s_recv309, arrsize(s_recv309), Recv309 },
    { s_recv310, arrsize(s_recv310), Recv310 },
    { s_recv311, arrsize(s_recv311), Recv311 },
    { s_recv312, arrsize(s_recv312), Recv312 },
    { s_recv313, arrsize(s_recv313), Recv313 },
    { s_recv314, arrsize(s_recv314), Recv314 },
    { s_recv315, arrsize(s_recv315), Recv315 },
    { s_recv316, arrsize(s_recv316), Recv316 },
    { s_recv317, arrsize(s_recv317), Recv317 },
    { s_recv318, arrsize(s_recv318), Recv318 },
    { s_recv319, arrsize(s_recv319), Recv319 },
    { s_recv320, arrsize(s_recv320), Recv320 },
    { s_recv321, arrsize(s_recv321), Recv321 },
    { s_recv322, arrsize(s_recv322), Recv322 },
    { s_recv323, arrsize(s_recv323), Recv323 },
    { s_recv324, arrsize(s_recv324), Recv324 },
    { s_recv325, arrsize(s_recv325), Recv325 },
    { s_recv326, arrsize(s_recv326), Recv326 },
    { s_recv327, arrsize(s_recv327), Recv327 },
    { s_recv328, arrsize(s_recv328), Recv328 },
    { s_recv329, arrsize(s_recv329), Recv329 },
    { s_recv331, arrsize(s_recv331), Recv331 },
    { s_recv332, arrsize(s_recv332), Recv332 },
    { s_recv333, arrsize(s_recv333), Recv333 },
    { s_recv334, arrsize(s_recv334), Recv334 },
    { s_recv335, arrsize(s_recv335), Recv335 },
    { s_recv336, arrsize(s_recv336), Recv336 },
    { s_recv337, arrsize(s_recv337), Recv337 },
    { s_recv338, arrsize(s_recv338), Recv338 },
    { s_recv339, arrsize(s_recv339), Recv339 },
    { s_recv340, arrsize(s_recv340), Recv340 },
    { s_recv341, arrsize(s_recv341), Recv341 },
    { s_recv342, arrsize(s_recv342), Recv342 },
    { s_recv343, arrsize(s_recv343), Recv343 },
    { s_recv344, arrsize(s_recv344), Recv344 },
    { s_recv345, arrsize(s_recv345), Recv345 },
    { s_recv346, arrsize(s_recv346), Recv346 },
    { s_recv347, arrsize(s_recv347), Recv347 },
    { s_recv348, arrsize(s_recv348), Recv348 },
    { s_recv349, arrsize(s_recv349), Recv349 },
    { s_recv350, arrsize(s_recv350), Recv350 },
    { s_recv351, arrsize(s_recv351), Recv351 },
    { s_recv352, arrsize(s_recv352), Recv352 },
    { s_recv353, arrsize(s_recv353), Recv353 },
    { s_recv354, arrsize(s_recv354), Recv354 },
    { s_recv355, arrsize(s_recv355), Recv355 },
    { s_recv356, arrsize(s_recv356), Recv356 },
    { s_recv357, arrsize(s_recv357), Recv357 },
    { s_recv358, arrsize(s_recv358), Recv358 },
    { s_recv359, arrsize(s_recv359), Recv359 },
    { s_recv360, arrsize(s_recv360), Recv360 },
    { s_recv361, arrsize(s_recv361), Recv361 },
    { s_recv362, arrsize(s_recv362), Recv362 },
    { s_recv363, arrsize(s_recv363), Recv363 },
    { s_recv364, arrsize(s_recv364), Recv364 },
    { s_recv365, arrsize(s_recv365), Recv365 },
};

//============================================================================
// Registration
//============================================================================
void ItemCliMsgRegister () {
    MsgChannelRegister(GAME_CHANNEL, 0, s_sendDefs, arrsize(s_sendDefs), s_recvDefs, arrsize(s_recvDefs));
}
