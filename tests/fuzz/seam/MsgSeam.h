// MsgSeam: the message decoder's test channel and a socketless connection on the fuzz build.
#pragma once

#include "Net/Msg/MsgConnInt.h"

// A channel with a definition of every field kind, both directions alike;
// registered once. Message 109's handler refuses.
#define MSG_SEAM_CHANNEL 0x53
void MsgSeamRegisterChannel ();

// A connection of that channel in the enciphered mode, with no socket and
// its receive record exactly the channel's largest (so that the sanitizer
// sees any write past it). Handlers append {id, record} to *records when
// the connection's user context is that vector.
MsgConn * MsgSeamCreateConn ();
void      MsgSeamDestroyConn (MsgConn * conn);
