// GcGameCmd: the game-server hand-over and the one connection to a game server.
#pragma once

#include "Base/Rtl/Types.h"

struct ExeAddr;
struct MsgConn;
struct NtSocket;

// Registers the hand-over's own messages of the game channel (client 8 and
// 9, server 10 to 14); run by GcApiInit. Unregistering keeps them (see the
// .cpp): the channel also carries the tables registered before main.
void GcGameCmdRegister ();
void GcGameCmdUnregister ();

// The game server's protocol handler (GcSrv's codes); true keeps the socket.
bool GcGameCmd (unsigned code, NtSocket * sock, unsigned bytes, const void * data, void ** state);

// Why the game connection ended: 0 while it is usable, 1 left, 5 the connect
// failed, 7 lost or left on error, else the server's reason. It is the status
// that game-server transactions see.
u32 GcGameGetError ();

// Leaves the game connection: error 0 is a normal leave (message 8, the
// socket closes 4 s later), else an error (closed at once). Main context only.
void GcGameDisconnect (u32 error);

// The game connection every game module sends with, or null.
MsgConn * GcGetGameConn ();

// True while a hand-over runs: from GcGameCmdHandOver until its socket record
// is closed or its connect failed.
bool GcGameIsHandOverRunning ();

// The 64-byte record a game server reads first, before the key exchange.
// Little-endian on the wire; every target of this client is little-endian,
// so the struct is the wire form.
struct GcHandOverRecord {
    u32 version;   // GC_HAND_OVER_VERSION
    u32 build;     // ProgramGetBuild
    u32 programId; // ProgramGetId
    u32 value1;    // the transfer request's first value
    u32 map;
    u32 value3;
    u8  accountId[16];   // from the log-in reply
    u8  characterId[16]; // the current character
    u32 value4;
    u32 value5;
};
static_assert(sizeof(GcHandOverRecord) == 64, "the hand-over record is 64 bytes");
#define GC_HAND_OVER_VERSION 0x000C0500

// Opens the game connection for the transaction with the record as its
// connect data. One at a time: a second while one runs is fatal.
void GcGameCmdHandOver (u32 transId, const ExeAddr * addr, unsigned bytes, const void * record);

//============================================================================
// The transfer request (transaction type 0x10, the one game-server request)
//============================================================================
// Result kind 30.
struct GcTransferResult {
    u32 result;
    u32 value1;
    u32 map;
    u8  address[24];
    u32 value3;
    u32 value4;
    u32 value5;
};
static_assert(sizeof(GcTransferResult) == 48, "the transfer result is 48 bytes");

// Posted kinds of the game connection.
enum {
    GC_KIND_TRANSFER    = 30,  // GcTransferResult
    GC_KIND_GAME_LOST   = 31,  // u32 leave reason: the game connection ended after its key exchange
    GC_KIND_SERVER_TEXT = 46,  // GcServerTextEvent
    GC_KIND_RATE_SAMPLE = 162, // none: a rate sample arrived (kept or not)
};

// Kind 46: what the game server's message 14 carries.
struct GcServerTextEvent {
    u32     value;
    u32     value2;
    wchar_t text1[512];
    wchar_t text2[512];
};
static_assert(sizeof(GcServerTextEvent) == 2056, "the server text record is 2,056 bytes");

// Cancels every game-entry request and leaves the game, then queues the
// transfer to the game server at the address (the client's server port is
// set into it). The values go into the hand-over record unchanged.
void NetGameClientRequestTransfer (u32 value1, u32 map, const ExeAddr * addr, u32 value3, u32 value4, u32 value5);

// The newest rate sample (ms) and the average of the newest samples up to
// the first empty one; 0 and 0 without samples.
void NetGameClientGetRateStats (u32 * current, u32 * average);
// Forgets the samples (a new transfer measures afresh).
void GcGameClearRateSamples ();
