// ItemCliMsg: the message records of the item client on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
struct ItemCliSendMsg101 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg101) == 8);
struct ItemCliSendMsg102 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliSendMsg102) == 16);
struct ItemCliSendMsg103 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(ItemCliSendMsg103) == 20);
struct ItemCliSendMsg104 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg104) == 8);
struct ItemCliSendMsg105 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg105) == 8);
struct ItemCliSendMsg106 { u32 id; u32 f1; u32 f2; u32 f3[4]; };
static_assert(sizeof(ItemCliSendMsg106) == 28);
struct ItemCliSendMsg107 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg107) == 12);
struct ItemCliSendMsg108 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg108) == 12);
struct ItemCliSendMsg109 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg109) == 12);
struct ItemCliSendMsg110 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg110) == 12);
struct ItemCliSendMsg111 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg111) == 12);
struct ItemCliSendMsg112 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg112) == 8);
struct ItemCliSendMsg113 {
    u32 id; u32 f1; u32 f2;
    struct Item { u32 f3; u32 f4; };
    Item items[6];
};
static_assert(sizeof(ItemCliSendMsg113) == 60);
struct ItemCliSendMsg114 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliSendMsg114) == 16);
struct ItemCliSendMsg115 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg115) == 8);
struct ItemCliSendMsg116 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg116) == 12);
struct ItemCliSendMsg117 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(ItemCliSendMsg117) == 20);
struct ItemCliSendMsg119 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliSendMsg119) == 16);
struct ItemCliSendMsg120 { u32 id; };
static_assert(sizeof(ItemCliSendMsg120) == 4);
struct ItemCliSendMsg121 { u32 id; };
static_assert(sizeof(ItemCliSendMsg121) == 4);
struct ItemCliSendMsg122 { u32 id; };
static_assert(sizeof(ItemCliSendMsg122) == 4);
struct ItemCliSendMsg123 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg123) == 8);
struct ItemCliSendMsg124 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg124) == 12);
struct ItemCliSendMsg125 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliSendMsg125) == 16);
struct ItemCliSendMsg126 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg126) == 8);
struct ItemCliSendMsg127 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg127) == 12);
struct ItemCliSendMsg128 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg128) == 12);
struct ItemCliSendMsg129 { u32 id; };
static_assert(sizeof(ItemCliSendMsg129) == 4);
struct ItemCliSendMsg130 { u32 id; };
static_assert(sizeof(ItemCliSendMsg130) == 4);
struct ItemCliSendMsg131 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg131) == 8);
struct ItemCliSendMsg132 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliSendMsg132) == 12);
struct ItemCliSendMsg133 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliSendMsg133) == 8);
struct ItemCliSendMsg134 { u32 id; u32 f1; u32 f2; u32 f3; u16 f4[4]; u32 f5; u32 f6; u32 f7; };
static_assert(sizeof(ItemCliSendMsg134) == 36);
struct ItemCliSendMsg135 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliSendMsg135) == 16);

//============================================================================
// Server to client
//============================================================================
struct ItemCliRecvMsg309 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliRecvMsg309) == 16);
struct ItemCliRecvMsg310 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliRecvMsg310) == 8);
struct ItemCliRecvMsg311 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg311) == 12);
struct ItemCliRecvMsg312 { u32 id; u32 f1; u32 f2; wchar_t f3[8]; wchar_t f4[8]; wchar_t f5[8]; wchar_t f6[8]; };
static_assert(sizeof(ItemCliRecvMsg312) == 76);
struct ItemCliRecvMsg313 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg313) == 12);
struct ItemCliRecvMsg314 { u32 id; u32 f1; wchar_t f2[32]; };
static_assert(sizeof(ItemCliRecvMsg314) == 72);
struct ItemCliRecvMsg315 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg315) == 12);
struct ItemCliRecvMsg316 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg316) == 12);
struct ItemCliRecvMsg317 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliRecvMsg317) == 16);
struct ItemCliRecvMsg318 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(ItemCliRecvMsg318) == 20);
struct ItemCliRecvMsg319 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; };
static_assert(sizeof(ItemCliRecvMsg319) == 28);
struct ItemCliRecvMsg320 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg320) == 12);
struct ItemCliRecvMsg321 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg321) == 12);
struct ItemCliRecvMsg322 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliRecvMsg322) == 8);
struct ItemCliRecvMsg323 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg323) == 12);
struct ItemCliRecvMsg324 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg324) == 12);
struct ItemCliRecvMsg325 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliRecvMsg325) == 8);
struct ItemCliRecvMsg326 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; };
static_assert(sizeof(ItemCliRecvMsg326) == 24);
struct ItemCliRecvMsg327 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(ItemCliRecvMsg327) == 20);
struct ItemCliRecvMsg328 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg328) == 12);
struct ItemCliRecvMsg329 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliRecvMsg329) == 16);
struct ItemCliRecvMsg331 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(ItemCliRecvMsg331) == 20);
struct ItemCliRecvMsg332 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliRecvMsg332) == 16);
struct ItemCliRecvMsg333 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg333) == 12);
struct ItemCliRecvMsg334 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg334) == 12);
struct ItemCliRecvMsg335 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg335) == 12);
struct ItemCliRecvMsg336 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg336) == 12);
struct ItemCliRecvMsg337 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg337) == 12);
struct ItemCliRecvMsg338 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliRecvMsg338) == 16);
struct ItemCliRecvMsg339 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(ItemCliRecvMsg339) == 20);
struct ItemCliRecvMsg340 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(ItemCliRecvMsg340) == 16);
struct ItemCliRecvMsg341 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg341) == 12);
struct ItemCliRecvMsg342 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliRecvMsg342) == 8);
struct ItemCliRecvMsg343 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; };
static_assert(sizeof(ItemCliRecvMsg343) == 20);
struct ItemCliRecvMsg344 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg344) == 12);
struct ItemCliRecvMsg345 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg345) == 12);
struct ItemCliRecvMsg346 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg346) == 12);
struct ItemCliRecvMsg347 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg347) == 12);
struct ItemCliRecvMsg348 {
    u32 id; u32 f1; u32 f2;
    struct Item { u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; };
    Item items[7];
};
static_assert(sizeof(ItemCliRecvMsg348) == 208);
struct ItemCliRecvMsg349 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg349) == 12);
struct ItemCliRecvMsg350 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; };
static_assert(sizeof(ItemCliRecvMsg350) == 40);
struct ItemCliRecvMsg351 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; };
static_assert(sizeof(ItemCliRecvMsg351) == 40);
struct ItemCliRecvMsg352 {
    u32 id; u32 f1; u32 f2; u32 f3; wchar_t f4[64]; u32 f5;
    struct Item { u32 f6; };
    Item items[64];
};
static_assert(sizeof(ItemCliRecvMsg352) == 404);
struct ItemCliRecvMsg353 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10; u32 f11;
    wchar_t f12[64]; u32 f13;
    struct Item { u32 f14; };
    Item items[64];
};
static_assert(sizeof(ItemCliRecvMsg353) == 436);
struct ItemCliRecvMsg354 {
    u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10; u32 f11;
    wchar_t f12[64]; u32 f13;
    struct Item { u32 f14; };
    Item items[64];
};
static_assert(sizeof(ItemCliRecvMsg354) == 436);
struct ItemCliRecvMsg355 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4[3]; };
static_assert(sizeof(ItemCliRecvMsg355) == 28);
struct ItemCliRecvMsg356 { u32 id; };
static_assert(sizeof(ItemCliRecvMsg356) == 4);
struct ItemCliRecvMsg357 { u32 id; };
static_assert(sizeof(ItemCliRecvMsg357) == 4);
struct ItemCliRecvMsg358 { u32 id; };
static_assert(sizeof(ItemCliRecvMsg358) == 4);
struct ItemCliRecvMsg359 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliRecvMsg359) == 8);
struct ItemCliRecvMsg360 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg360) == 12);
struct ItemCliRecvMsg361 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(ItemCliRecvMsg361) == 12);
struct ItemCliRecvMsg362 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4[3]; };
static_assert(sizeof(ItemCliRecvMsg362) == 28);
struct ItemCliRecvMsg363 { u32 id; };
static_assert(sizeof(ItemCliRecvMsg363) == 4);
struct ItemCliRecvMsg364 { u32 id; };
static_assert(sizeof(ItemCliRecvMsg364) == 4);
struct ItemCliRecvMsg365 { u32 id; u32 f1; };
static_assert(sizeof(ItemCliRecvMsg365) == 8);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void ItemCliMsgRegister ();
