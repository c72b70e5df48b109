// PartyCliMsg: the message records of the party client on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
struct PartyCliSendMsg152 { u32 id; };
static_assert(sizeof(PartyCliSendMsg152) == 4);
struct PartyCliSendMsg153 { u32 id; };
static_assert(sizeof(PartyCliSendMsg153) == 4);
struct PartyCliSendMsg154 { u32 id; };
static_assert(sizeof(PartyCliSendMsg154) == 4);
struct PartyCliSendMsg155 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg155) == 8);
struct PartyCliSendMsg156 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg156) == 8);
struct PartyCliSendMsg157 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg157) == 8);
struct PartyCliSendMsg158 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg158) == 8);
struct PartyCliSendMsg159 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg159) == 8);
struct PartyCliSendMsg160 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg160) == 8);
struct PartyCliSendMsg161 { u32 id; wchar_t f1[20]; };
static_assert(sizeof(PartyCliSendMsg161) == 44);
struct PartyCliSendMsg162 { u32 id; };
static_assert(sizeof(PartyCliSendMsg162) == 4);
struct PartyCliSendMsg163 { u32 id; };
static_assert(sizeof(PartyCliSendMsg163) == 4);
struct PartyCliSendMsg164 { u32 id; u32 f1; wchar_t f2[64]; };
static_assert(sizeof(PartyCliSendMsg164) == 136);
struct PartyCliSendMsg165 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg165) == 8);
struct PartyCliSendMsg166 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(PartyCliSendMsg166) == 16);
struct PartyCliSendMsg167 { u32 id; };
static_assert(sizeof(PartyCliSendMsg167) == 4);
struct PartyCliSendMsg168 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg168) == 8);
struct PartyCliSendMsg169 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg169) == 8);
struct PartyCliSendMsg170 { u32 id; u32 f1; wchar_t f2[32]; u32 f3; };
static_assert(sizeof(PartyCliSendMsg170) == 76);
struct PartyCliSendMsg171 { u32 id; };
static_assert(sizeof(PartyCliSendMsg171) == 4);
struct PartyCliSendMsg172 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg172) == 8);
struct PartyCliSendMsg173 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg173) == 8);
struct PartyCliSendMsg174 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg174) == 8);
struct PartyCliSendMsg175 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg175) == 8);
struct PartyCliSendMsg176 { u32 id; u8 f1[16]; u32 f2; };
static_assert(sizeof(PartyCliSendMsg176) == 24);
struct PartyCliSendMsg177 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; };
static_assert(sizeof(PartyCliSendMsg177) == 24);
struct PartyCliSendMsg178 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliSendMsg178) == 8);

//============================================================================
// Server to client
//============================================================================
struct PartyCliRecvMsg434 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg434) == 12);
struct PartyCliRecvMsg435 { u32 id; u32 f1; u32 f2; wchar_t f3[32]; u32 f4; u32 f5; u32 f6; };
static_assert(sizeof(PartyCliRecvMsg435) == 88);
struct PartyCliRecvMsg436 { u32 id; };
static_assert(sizeof(PartyCliRecvMsg436) == 4);
struct PartyCliRecvMsg437 { u32 id; u32 f1; u32 f2; wchar_t f3[32]; u32 f4; u32 f5; u32 f6; };
static_assert(sizeof(PartyCliRecvMsg437) == 88);
struct PartyCliRecvMsg438 { u32 id; };
static_assert(sizeof(PartyCliRecvMsg438) == 4);
struct PartyCliRecvMsg439 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg439) == 8);
struct PartyCliRecvMsg440 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg440) == 8);
struct PartyCliRecvMsg441 { u32 id; };
static_assert(sizeof(PartyCliRecvMsg441) == 4);
struct PartyCliRecvMsg442 { u32 id; };
static_assert(sizeof(PartyCliRecvMsg442) == 4);
struct PartyCliRecvMsg443 { u32 id; u32 f1; u32 f2; wchar_t f3[122]; };
static_assert(sizeof(PartyCliRecvMsg443) == 256);
struct PartyCliRecvMsg444 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg444) == 8);
struct PartyCliRecvMsg445 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg445) == 8);
struct PartyCliRecvMsg446 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg446) == 8);
struct PartyCliRecvMsg447 { u32 id; u32 f1; u32 f2; wchar_t f3[20]; u32 f4; u32 f5; };
static_assert(sizeof(PartyCliRecvMsg447) == 60);
struct PartyCliRecvMsg448 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg448) == 12);
struct PartyCliRecvMsg449 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg449) == 8);
struct PartyCliRecvMsg450 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; };
static_assert(sizeof(PartyCliRecvMsg450) == 24);
struct PartyCliRecvMsg451 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(PartyCliRecvMsg451) == 16);
struct PartyCliRecvMsg452 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg452) == 8);
struct PartyCliRecvMsg453 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg453) == 8);
struct PartyCliRecvMsg454 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg454) == 8);
struct PartyCliRecvMsg455 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg455) == 8);
struct PartyCliRecvMsg456 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg456) == 8);
struct PartyCliRecvMsg457 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg457) == 8);
struct PartyCliRecvMsg458 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg458) == 8);
struct PartyCliRecvMsg459 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(PartyCliRecvMsg459) == 16);
struct PartyCliRecvMsg460 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg460) == 12);
struct PartyCliRecvMsg461 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg461) == 12);
struct PartyCliRecvMsg462 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg462) == 12);
struct PartyCliRecvMsg463 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg463) == 12);
struct PartyCliRecvMsg464 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg464) == 12);
struct PartyCliRecvMsg465 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(PartyCliRecvMsg465) == 16);
struct PartyCliRecvMsg466 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg466) == 8);
struct PartyCliRecvMsg467 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg467) == 8);
struct PartyCliRecvMsg468 { u32 id; wchar_t f1[122]; };
static_assert(sizeof(PartyCliRecvMsg468) == 248);
struct PartyCliRecvMsg469 { u32 id; };
static_assert(sizeof(PartyCliRecvMsg469) == 4);
struct PartyCliRecvMsg470 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg470) == 8);
struct PartyCliRecvMsg471 {
    u32 id; u32 f1; u16 f2[16]; u32 f3;
    struct Item { u32 f4; u32 f5; u32 f6; };
    Item items[16];
};
static_assert(sizeof(PartyCliRecvMsg471) == 236);
struct PartyCliRecvMsg472 { u32 id; };
static_assert(sizeof(PartyCliRecvMsg472) == 4);
struct PartyCliRecvMsg473 { u32 id; u32 f1; u32 f2; wchar_t f3[122]; };
static_assert(sizeof(PartyCliRecvMsg473) == 256);
struct PartyCliRecvMsg475 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg475) == 12);
struct PartyCliRecvMsg476 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg476) == 12);
struct PartyCliRecvMsg477 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(PartyCliRecvMsg477) == 12);
struct PartyCliRecvMsg478 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; wchar_t f8[32]; wchar_t f9[20]; u32 f10;
    u32 f11; u32 f12; u32 f13;
};
static_assert(sizeof(PartyCliRecvMsg478) == 152);
struct PartyCliRecvMsg479 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg479) == 8);
struct PartyCliRecvMsg480 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg480) == 8);
struct PartyCliRecvMsg481 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(PartyCliRecvMsg481) == 16);
struct PartyCliRecvMsg482 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(PartyCliRecvMsg482) == 16);
struct PartyCliRecvMsg483 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg483) == 8);
struct PartyCliRecvMsg484 { u32 id; wchar_t f1[122]; };
static_assert(sizeof(PartyCliRecvMsg484) == 248);
struct PartyCliRecvMsg485 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg485) == 8);
struct PartyCliRecvMsg486 { u32 id; u32 f1; };
static_assert(sizeof(PartyCliRecvMsg486) == 8);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void PartyCliMsgRegister ();
