// CommMsg: the message records of the communication component on the game channel, and the registration of its tables.
#pragma once

#include "Base/Rtl/Types.h"

// A record is what the sender hands to the connection and what a handler
// receives: the u32 message id, then each field in its record form with no
// padding (strings and counted data at full capacity, a repeated part at its
// most repetitions); fields are numbered by their place in the definition.

//============================================================================
// Client to server
//============================================================================
struct CommSendMsg100 { u32 id; u32 f1; wchar_t f2[138]; };
static_assert(sizeof(CommSendMsg100) == 284);

//============================================================================
// Server to client
//============================================================================
struct CommRecvMsg262 { u32 id; u32 f1; };
static_assert(sizeof(CommRecvMsg262) == 8);

//============================================================================
// Registration
//============================================================================
// Adds the send and receive tables to the game channel; run once by the start-up table
// before main.
void CommMsgRegister ();
