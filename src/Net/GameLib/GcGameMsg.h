// GcGameMsg: the message records of the game-server hand-over on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
struct GcGameSendMsg10 {
    u32 id; u8 f1[16]; u32 f2; u32 f3; u32 f4; u8 f5[12]; u32 f6; u32 f7; u32 f8; u32 f9; u32 f10; u32 f11; u32 f12;
    wchar_t f13[64]; wchar_t f14[20];
};
static_assert(sizeof(GcGameSendMsg10) == 240);
struct GcGameSendMsg11 { u32 id; u8 f1[16]; u32 f2; u32 f3; u32 f4; u32 f5; wchar_t f6[16]; wchar_t f7[128]; };
static_assert(sizeof(GcGameSendMsg11) == 324);

//============================================================================
// Registration
//============================================================================
// Adds the send table to the game channel; run once by the start-up table
// before main.
void GcGameMsgRegister ();
