// FriendForTest: the Friend module's test-only interface; only tests, benchmarks, fuzz seams and the module's own definitions include it.
#pragma once

#include "Game/Friend/Friend.h"

// TEST SEAM ONLY -- the product sends its requests through the game-client
// API (NetGameClientFriendAdd, NetGameClientFriendChange,
// NetGameClientFriendUpdate, NetGameClientSetFriendStatus). The table's
// procedures are called in their place; null puts the API back.
struct FriendServiceProcs {
    void (*friendAdd)(const wchar_t * characterName, const wchar_t * friendName, u32 category);
    void (*friendChange)(const u8 guid[16], const wchar_t * friendName, u32 category);
    void (*friendUpdate)(const u8 guid[16], const wchar_t * name);
    void (*setStatus)(u32 status);
};
void FriendSetServiceForTest (const FriendServiceProcs * procs);

// TEST SEAM ONLY: every broadcast of the module, with its message id and
// record, is also handed to the procedure (null: none is).
typedef void (*FriendBroadcastProc)(u32 msgId, const void * data);
void FriendSetBroadcastForTest (FriendBroadcastProc proc);
