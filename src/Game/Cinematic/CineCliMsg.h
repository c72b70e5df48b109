// CineCliMsg: the message records of the cinematic client on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
struct CineCliSendMsg99 { u32 id; };
static_assert(sizeof(CineCliSendMsg99) == 4);

//============================================================================
// Server to client
//============================================================================
struct CineCliRecvMsg254 { u32 id; };
static_assert(sizeof(CineCliRecvMsg254) == 4);
struct CineCliRecvMsg255 { u32 id; u32 f1; u32 f2; };
static_assert(sizeof(CineCliRecvMsg255) == 12);
struct CineCliRecvMsg256 { u32 id; u32 f1; };
static_assert(sizeof(CineCliRecvMsg256) == 8);
struct CineCliRecvMsg257 { u32 id; u32 f1; };
static_assert(sizeof(CineCliRecvMsg257) == 8);
struct CineCliRecvMsg258 { u32 id; u32 f1; u32 f2; wchar_t f3[80]; };
static_assert(sizeof(CineCliRecvMsg258) == 172);
struct CineCliRecvMsg259 { u32 id; };
static_assert(sizeof(CineCliRecvMsg259) == 4);
struct CineCliRecvMsg260 { u32 id; u32 f1; u8 f2[1024]; };
static_assert(sizeof(CineCliRecvMsg260) == 1032);
struct CineCliRecvMsg261 { u32 id; };
static_assert(sizeof(CineCliRecvMsg261) == 4);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void CineCliMsgRegister ();
