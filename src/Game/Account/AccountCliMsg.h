// AccountCliMsg: the message records of the account client on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Server to client
//============================================================================
struct AccountCliRecvMsg15 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(AccountCliRecvMsg15) == 16);
struct AccountCliRecvMsg16 { u32 id; u32 f1; };
static_assert(sizeof(AccountCliRecvMsg16) == 8);
struct AccountCliRecvMsg17 { u32 id; u32 f1; };
static_assert(sizeof(AccountCliRecvMsg17) == 8);
struct AccountCliRecvMsg18 { u32 id; u32 f1; };
static_assert(sizeof(AccountCliRecvMsg18) == 8);
struct AccountCliRecvMsg19 { u32 id; u32 f1; };
static_assert(sizeof(AccountCliRecvMsg19) == 8);
struct AccountCliRecvMsg20 { u32 id; u32 f1; u32 f2; u32 f3; };
static_assert(sizeof(AccountCliRecvMsg20) == 16);
struct AccountCliRecvMsg21 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AccountCliRecvMsg21) == 12);
struct AccountCliRecvMsg22 { u32 id; wchar_t f1[122]; };
static_assert(sizeof(AccountCliRecvMsg22) == 248);
struct AccountCliRecvMsg23 { u32 id; u32 f1; u32 f2; u32 f3; u32 f4; u32 f5; };
static_assert(sizeof(AccountCliRecvMsg23) == 24);
struct AccountCliRecvMsg24 { u32 id; u32 f1; u32 f2[8]; };
static_assert(sizeof(AccountCliRecvMsg24) == 40);
struct AccountCliRecvMsg25 {
    u32 id; u32 f1; u32 f2; u32 f3;
    struct Item { u32 f4; };
    Item items[64];
};
static_assert(sizeof(AccountCliRecvMsg25) == 272);
struct AccountCliRecvMsg26 {
    u32 id; u32 f1; u32 f2;
    struct Item { u32 f3; };
    Item items[64];
};
static_assert(sizeof(AccountCliRecvMsg26) == 268);
struct AccountCliRecvMsg27 { u32 id; };
static_assert(sizeof(AccountCliRecvMsg27) == 4);
struct AccountCliRecvMsg28 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(AccountCliRecvMsg28) == 12);
struct AccountCliRecvMsg29 { u32 id; u32 f1; u32 f2[128]; };
static_assert(sizeof(AccountCliRecvMsg29) == 520);

//============================================================================
// Registration
//============================================================================
// Adds the receive table to the game channel; run once by the start-up table
// before main.
void AccountCliMsgRegister ();
